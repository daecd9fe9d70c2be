#include "host/services/usb/usbmux_message.h"

#include <array>
#include <cstdlib>
#include <memory>

#include <plist/plist.h>

namespace pavo {
namespace {

constexpr std::uint32_t headerSize = 16;
constexpr std::uint32_t largestFrame = 1 << 20;
constexpr std::uint32_t protocolVersion = 1;
constexpr std::uint32_t propertyListType = 8;
constexpr std::uint32_t requestTag = 1;

using PropertyList = std::unique_ptr<void, decltype([](plist_t list) { plist_free(list); })>;

PropertyList makeRequest(const char* type) {
    PropertyList request(plist_new_dict());
    plist_dict_set_item(request.get(), "MessageType", plist_new_string(type));
    plist_dict_set_item(request.get(), "ClientVersionString", plist_new_string("Pavoline 1.0"));
    plist_dict_set_item(request.get(), "ProgName", plist_new_string("Pavoline"));
    return request;
}

bool sendMessage(StreamSocket& daemon, const PropertyList& message) {
    char* xml = nullptr;
    std::uint32_t size = 0;
    plist_to_xml(message.get(), &xml, &size);
    const std::unique_ptr<char, decltype(&std::free)> owner(xml, std::free);
    if (xml == nullptr) return false;

    Bytes frame;
    for (const auto field : {headerSize + size, protocolVersion, propertyListType, requestTag}) {
        for (const int shift : {0, 8, 16, 24}) frame.push_back((field >> shift) & 0xFF);
    }
    frame.insert(frame.end(), xml, xml + size);
    return daemon.write(frame);
}

bool readExactly(StreamSocket& daemon, std::span<std::uint8_t> buffer) {
    while (!buffer.empty()) {
        const auto count = daemon.read(buffer);
        if (count == 0) return false;
        buffer = buffer.subspan(count);
    }
    return true;
}

std::uint32_t littleEndianAt(ByteView bytes, std::size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

/// usbmuxd answers in XML. Another form of property list would reach a parser that is far slower,
/// and that recurses as deeply as the list nests.
PropertyList readPropertyList(StreamSocket& daemon) {
    std::array<std::uint8_t, headerSize> header{};
    if (!readExactly(daemon, header)) return nullptr;
    const std::uint32_t length = littleEndianAt(header, 0);
    if (length <= headerSize || length > largestFrame) return nullptr;

    Bytes payload(length - headerSize);
    if (!readExactly(daemon, payload)) return nullptr;
    if (littleEndianAt(header, 8) != propertyListType) return nullptr;
    plist_t list = nullptr;
    plist_from_xml(asText(payload).data(), payload.size(), &list);
    return PropertyList(list);
}

plist_t member(plist_t dictionary, const char* key, plist_type type) {
    const plist_t node = plist_dict_get_item(dictionary, key);
    return plist_get_node_type(node) == type ? node : nullptr;
}

std::optional<std::string> textMember(plist_t dictionary, const char* key) {
    const plist_t node = member(dictionary, key, PLIST_STRING);
    if (node == nullptr) return std::nullopt;
    return plist_get_string_ptr(node, nullptr);
}

std::optional<std::int64_t> integerMember(plist_t dictionary, const char* key) {
    const plist_t node = member(dictionary, key, PLIST_UINT);
    if (node == nullptr) return std::nullopt;
    std::uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return static_cast<std::int64_t>(value);
}

std::optional<UsbmuxProperties> propertiesOf(plist_t message) {
    const plist_t properties = member(message, "Properties", PLIST_DICT);
    auto serialNumber = properties ? textMember(properties, "SerialNumber") : std::nullopt;
    if (!serialNumber) return std::nullopt;
    return UsbmuxProperties{.serialNumber = std::move(*serialNumber),
                            .productId = integerMember(properties, "ProductID"),
                            .deviceClass = textMember(properties, "DeviceClass")};
}

/// Each entry is an attachment message of its own; those without a serial number are left out.
std::optional<std::map<std::int64_t, std::string>> deviceListOf(plist_t message) {
    const plist_t list = member(message, "DeviceList", PLIST_ARRAY);
    if (list == nullptr) return std::nullopt;
    std::map<std::int64_t, std::string> devices;
    for (std::uint32_t i = 0; i < plist_array_get_size(list); ++i) {
        const plist_t entry = plist_array_get_item(list, i);
        if (plist_get_node_type(entry) != PLIST_DICT) continue;
        const auto id = integerMember(entry, "DeviceID");
        const auto properties = propertiesOf(entry);
        if (id && properties) devices[*id] = properties->serialNumber;
    }
    return devices;
}

}  // namespace

bool sendUsbmuxListen(StreamSocket& daemon) {
    return sendMessage(daemon, makeRequest("Listen"));
}

bool sendUsbmuxListDevices(StreamSocket& daemon) {
    return sendMessage(daemon, makeRequest("ListDevices"));
}

bool sendUsbmuxConnect(StreamSocket& daemon, std::int64_t deviceId, std::uint16_t port) {
    const auto swappedPort = static_cast<std::uint16_t>(port << 8 | port >> 8);
    const auto request = makeRequest("Connect");
    plist_dict_set_item(request.get(), "DeviceID", plist_new_uint(deviceId));
    plist_dict_set_item(request.get(), "PortNumber", plist_new_uint(swappedPort));
    return sendMessage(daemon, request);
}

std::optional<UsbmuxMessage> readUsbmuxMessage(StreamSocket& daemon) {
    const auto message = readPropertyList(daemon);
    if (plist_get_node_type(message.get()) != PLIST_DICT) return std::nullopt;
    return UsbmuxMessage{.type = textMember(message.get(), "MessageType"),
                         .deviceId = integerMember(message.get(), "DeviceID"),
                         .number = integerMember(message.get(), "Number"),
                         .properties = propertiesOf(message.get()),
                         .deviceList = deviceListOf(message.get())};
}

}  // namespace pavo
