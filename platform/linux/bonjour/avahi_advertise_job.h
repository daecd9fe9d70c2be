#pragma once

#include <avahi-client/publish.h>

#include "platform/bonjour.h"
#include "platform/linux/bonjour/avahi_job.h"
#include "platform/linux/bonjour/avahi_loop.h"

namespace pavo {

/// Advertises one service, under another name for as long as its own is taken.
class AvahiAdvertiseJob final : public AvahiJob {
public:
    explicit AvahiAdvertiseJob(BonjourService service) : service_(std::move(service)) {}

    void begin(AvahiClient& client) override;
    void end() override { group_.reset(); }

    /// On the Avahi loop.
    void updateTxt(TxtRecord txtRecord);

private:
    void stateDidChange(AvahiEntryGroupState state);
    void publish();
    int addService();
    void pickAnotherName();
    void logFailure(int error) const;

    BonjourService service_;
    std::string nameInUse_;
    AvahiOwner<AvahiEntryGroup, avahi_entry_group_free> group_;
};

}  // namespace pavo
