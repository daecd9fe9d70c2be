#pragma once

#include <map>
#include <optional>
#include <string>

#include <avahi-client/lookup.h>

#include "platform/bonjour.h"
#include "platform/linux/bonjour/avahi_job.h"
#include "platform/linux/bonjour/avahi_loop.h"

namespace pavo {

/// Browses for one type of service, and resolves each that it sees.
class AvahiBrowseJob final : public AvahiJob {
public:
    AvahiBrowseJob(std::string type, Bonjour::ResultsHandler onResults)
        : type_(std::move(type)), onResults_(std::move(onResults)) {}

    void begin(AvahiClient& client) override;
    void end() override;

private:
    struct Sighting {
        std::string name;
        std::string domain;
        AvahiIfIndex interface = 0;
        AvahiProtocol protocol = 0;

        auto operator<=>(const Sighting&) const = default;
    };
    struct Resolution {
        /// Kept running, so that changes of the address and the TXT record arrive.
        AvahiOwner<AvahiServiceResolver, avahi_service_resolver_free> resolver;
        std::optional<BonjourResult> result;
    };

    void didBrowse(AvahiBrowserEvent event, const Sighting& sighting);
    void resolve(const Sighting& sighting);
    void didResolve(const AvahiServiceResolver* resolver,
                    const std::optional<BonjourResult>& result);
    void publishIfChanged();
    void logFailure() const;

    const std::string type_;
    const Bonjour::ResultsHandler onResults_;
    AvahiClient* client_ = nullptr;
    AvahiOwner<AvahiServiceBrowser, avahi_service_browser_free> browser_;
    std::map<Sighting, Resolution> resolutions_;
    std::vector<BonjourResult> published_;
};

}  // namespace pavo
