#include "shared/protocol/control_message.h"

#include <utility>

#include "shared/protocol/json_record.h"

namespace pavo {
namespace {

/// The envelope's key for each alternative of the message, in their order.
constexpr auto caseKeys = std::to_array<const char*>({
    "hello",
    "welcome",
    "streamReady",
    "changePreset",
    "changeQuality",
    "changeAudio",
    "changeDisplayMode",
    "changeTargetDisplay",
    "changeTransport",
    "touch",
    "pencil",
    "key",
    "cursor",
    "stats",
    "authReject",
    "authPrompt",
    "disconnect",
    "requestKeyframe",
    "changeDisplayPosition",
    "rotateCredential",
    "rotateAck",
});
static_assert(caseKeys.size() == std::variant_size_v<PavoControlMessage>);

/// The object under a case's key.
template <class Record>
struct CaseValue {
    Record& record;

    static void fields(auto& self, auto& field) {
        using Plain = std::remove_const_t<Record>;
        if constexpr (std::same_as<Plain, PavoDisconnect>) {
            field("_0", self.record.reason);
        } else if constexpr (!std::same_as<Plain, PavoStreamReady>) {
            field("_0", self.record);
        }
    }
};

template <std::size_t... indices>
PavoControlMessage blankMessage(std::size_t index, std::index_sequence<indices...>) {
    PavoControlMessage message;
    ((index == indices ? void(message.emplace<indices>()) : void()), ...);
    return message;
}

std::optional<std::size_t> soleCaseIn(const json::Input& envelope) {
    const auto isPresent = [&](const char* key) { return envelope.contains(key); };
    if (std::ranges::count_if(caseKeys, isPresent) != 1) return std::nullopt;
    return std::ranges::find_if(caseKeys, isPresent) - caseKeys.begin();
}

}  // namespace

std::optional<Bytes> encodeJSON(const PavoControlMessage& message) {
    json::Output envelope;
    const auto write = [&]<class Record>(const Record& record) {
        return json::write(envelope[caseKeys[message.index()]], CaseValue<const Record>{record});
    };
    if (!std::visit(write, message)) return std::nullopt;
    return toBytes(json::print(envelope));
}

std::optional<PavoControlMessage> decodeJSON(ByteView payload, std::string* failure) {
    const auto fail = [&](const char* reason) {
        if (failure != nullptr) *failure = reason;
        return std::nullopt;
    };
    const json::Input envelope = json::parse(asText(payload));
    if (!envelope.is_object()) return fail("The message is not a JSON object.");
    const auto index = soleCaseIn(envelope);
    if (!index) return fail("Invalid number of keys found, expected one.");

    auto message = blankMessage(*index, std::make_index_sequence<caseKeys.size()>());
    const auto read = [&]<class Record>(Record& record) {
        CaseValue<Record> value{record};
        return json::read(envelope[caseKeys[*index]], value);
    };
    if (!std::visit(read, message)) return fail("A member is missing or has an unreadable value.");
    return message;
}

}  // namespace pavo
