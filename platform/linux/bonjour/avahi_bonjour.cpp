#include "platform/linux/bonjour/avahi_bonjour.h"

#include <utility>

#include <avahi-common/error.h>

#include "platform/lifetime.h"
#include "platform/linux/bonjour/avahi_advertise_job.h"
#include "platform/linux/bonjour/avahi_browse_job.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"Bonjour"};
constexpr Duration reconnectionDelay = 2s;

class AvahiAdvertisement final : public Advertisement {
public:
    AvahiAdvertisement(Scheduler& loop, std::shared_ptr<AvahiAdvertiseJob> job, Handle kept)
        : loop_(loop), job_(std::move(job)), kept_(std::move(kept)) {}

    void updateTxt(TxtRecord txtRecord) override {
        loop_.post([job = job_, txtRecord = std::move(txtRecord)] { job->updateTxt(txtRecord); });
    }

private:
    Scheduler& loop_;
    std::shared_ptr<AvahiAdvertiseJob> job_;
    Handle kept_;
};

}  // namespace

AvahiBonjour::AvahiBonjour() {
    loop_.post([this] { connect(); });
}

AvahiBonjour::~AvahiBonjour() {
    loop_.stop();
    setRunning(false);
}

Handle AvahiBonjour::browse(std::string type, ResultsHandler onResults) {
    const auto listening = std::make_shared<Lifetime>();
    auto job =
        std::make_shared<AvahiBrowseJob>(std::move(type), listening->guard(std::move(onResults)));
    return Handle([listening, kept = std::make_shared<Handle>(keep(std::move(job)))] {
        listening->end();
        kept->reset();
    });
}

std::unique_ptr<Advertisement> AvahiBonjour::advertise(BonjourService service) {
    const auto job = std::make_shared<AvahiAdvertiseJob>(std::move(service));
    return std::make_unique<AvahiAdvertisement>(loop_, job, keep(job));
}

Handle AvahiBonjour::keep(std::shared_ptr<AvahiJob> job) {
    loop_.post([this, job] {
        jobs_.push_back(job);
        if (isRunning_) job->begin(*client_);
    });
    return Handle([this, job] {
        loop_.post([this, job] {
            job->end();
            std::erase(jobs_, job);
        });
    });
}

void AvahiBonjour::connect() {
    // Put off, because the first call comes before there is a client and the last one frees it.
    const auto callback = [](AvahiClient*, AvahiClientState state, void* context) {
        auto* self = static_cast<AvahiBonjour*>(context);
        self->loop_.post([self, state] { self->stateDidChange(state); });
    };
    int error = AVAHI_OK;
    client_.reset(avahi_client_new(loop_.poll(), AVAHI_CLIENT_NO_FAIL, callback, this, &error));
    if (!client_) connectLater(error);
}

void AvahiBonjour::stateDidChange(AvahiClientState state) {
    if (!client_) return;
    setRunning(state == AVAHI_CLIENT_S_RUNNING);
    if (state == AVAHI_CLIENT_S_RUNNING) hasLoggedOutage_ = false;
    if (state == AVAHI_CLIENT_CONNECTING) logOutage(AVAHI_ERR_NO_DAEMON);
    if (state == AVAHI_CLIENT_FAILURE) connectLater(avahi_client_errno(client_.get()));
}

void AvahiBonjour::setRunning(bool isRunning) {
    if (std::exchange(isRunning_, isRunning) == isRunning) return;
    for (const auto& job : jobs_) {
        if (isRunning) {
            job->begin(*client_);
        } else {
            job->end();
        }
    }
}

void AvahiBonjour::connectLater(int error) {
    logOutage(error);
    client_.reset();
    reconnection_ = loop_.after(reconnectionDelay, [this] { connect(); });
}

void AvahiBonjour::logOutage(int error) {
    if (std::exchange(hasLoggedOutage_, true)) return;
    logger.notice("No discovery on the local network until avahi-daemon runs: {}",
                  avahi_strerror(error));
}

}  // namespace pavo
