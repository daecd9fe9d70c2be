#include "platform/linux/bonjour/avahi_advertise_job.h"

#include <avahi-common/alternative.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include "platform/log.h"
#include "platform/text.h"

namespace pavo {
namespace {

constexpr Log logger{"Bonjour"};

/// A name is one DNS label of whole characters. Anything but UTF-8 would make D-Bus abort.
std::string fittedName(std::string name) {
    while (name.size() >= AVAHI_LABEL_MAX || !isValidUtf8(name)) name.pop_back();
    return name;
}

auto makeTxt(const TxtRecord& record) {
    AvahiStringList* list = nullptr;
    for (const auto& [key, value] : record) {
        list = avahi_string_list_add_pair(list, key.c_str(), value.c_str());
    }
    return AvahiOwner<AvahiStringList, avahi_string_list_free>(list);
}

}  // namespace

void AvahiAdvertiseJob::begin(AvahiClient& client) {
    const auto callback = [](AvahiEntryGroup*, AvahiEntryGroupState state, void* job) {
        static_cast<AvahiAdvertiseJob*>(job)->stateDidChange(state);
    };
    nameInUse_ = fittedName(service_.name);
    group_.reset(avahi_entry_group_new(&client, callback, this));
    if (!group_) return logFailure(avahi_client_errno(&client));
    publish();
}

void AvahiAdvertiseJob::updateTxt(TxtRecord txtRecord) {
    if (txtRecord == service_.txtRecord) return;
    service_.txtRecord = std::move(txtRecord);
    if (!group_) return;
    const int result = avahi_entry_group_update_service_txt_strlst(
        group_.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, {}, nameInUse_.c_str(),
        service_.type.c_str(), nullptr, makeTxt(service_.txtRecord).get());
    if (result != AVAHI_OK) logFailure(result);
}

void AvahiAdvertiseJob::stateDidChange(AvahiEntryGroupState state) {
    if (state == AVAHI_ENTRY_GROUP_FAILURE) logFailure(AVAHI_ERR_FAILURE);
    if (state != AVAHI_ENTRY_GROUP_COLLISION) return;
    pickAnotherName();
    avahi_entry_group_reset(group_.get());
    publish();
}

void AvahiAdvertiseJob::publish() {
    // A clash on this computer shows here; one with another computer comes later, as a state.
    int result = addService();
    for (; result == AVAHI_ERR_COLLISION; result = addService()) pickAnotherName();
    if (result == AVAHI_OK) result = avahi_entry_group_commit(group_.get());
    if (result != AVAHI_OK) logFailure(result);
}

int AvahiAdvertiseJob::addService() {
    return avahi_entry_group_add_service_strlst(
        group_.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, {}, nameInUse_.c_str(),
        service_.type.c_str(), nullptr, nullptr, service_.port, makeTxt(service_.txtRecord).get());
}

void AvahiAdvertiseJob::pickAnotherName() {
    const AvahiOwner<char, avahi_free> name(avahi_alternative_service_name(nameInUse_.c_str()));
    nameInUse_ = name ? name.get() : "";
    logger.notice("The service name is taken; trying {}", asPrivate(nameInUse_));
}

void AvahiAdvertiseJob::logFailure(int error) const {
    logger.error("Cannot advertise {}: {}", service_.type, avahi_strerror(error));
}

}  // namespace pavo
