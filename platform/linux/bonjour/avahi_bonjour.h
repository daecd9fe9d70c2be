#pragma once

#include <memory>
#include <vector>

#include "platform/bonjour.h"
#include "platform/linux/bonjour/avahi_job.h"
#include "platform/linux/bonjour/avahi_loop.h"

namespace pavo {

/// Bonjour through the Avahi daemon, which may start late, restart or never be there.
class AvahiBonjour final : public Bonjour {
public:
    AvahiBonjour();
    ~AvahiBonjour() override;

    Handle browse(std::string type, ResultsHandler onResults) override;
    std::unique_ptr<Advertisement> advertise(BonjourService service) override;

private:
    /// Keeps the job going, whenever there is a daemon, until the handle is dropped.
    Handle keep(std::shared_ptr<AvahiJob> job);

    // These, and all members but the loop itself, belong to the loop's thread.
    void connect();
    void stateDidChange(AvahiClientState state);
    void setRunning(bool isRunning);
    void connectLater(int error);
    void logOutage(int error);

    AvahiLoop loop_;
    AvahiOwner<AvahiClient, avahi_client_free> client_;
    std::vector<std::shared_ptr<AvahiJob>> jobs_;
    bool isRunning_ = false;
    bool hasLoggedOutage_ = false;
    Handle reconnection_;
};

}  // namespace pavo
