/*
 * Derives a saved host's id and its address for each transport from the fields that are filled in.
 */
#include "shared/tablet/saved_host.h"

#include "platform/text.h"
#include "shared/discovery/host_address.h"

namespace pavo {
namespace {

std::string firstOfKind(bool (*isOfKind)(std::string_view), const std::optional<std::string>& own,
                        const std::string& lastUsed) {
    // An own address of the wrong kind is passed over as if it were not set.
    if (own && isOfKind(*own)) return *own;
    return isOfKind(lastUsed) ? lastUsed : "";
}

}  // namespace

std::string PavoSavedHost::id() const {
    if (hasSecurityIdentity()) return *securityIdentity;
    // Without an identity the id depends on the name and address, so it changes when they do.
    return lowercased(name) + "_" + (wifiHost && !wifiHost->empty() ? *wifiHost : host);
}

std::string PavoSavedHost::effectiveWifiHost() const {
    if (wifiHost && !wifiHost->empty()) return *wifiHost;
    // Wi-Fi has no test of its own: any last used address that is neither of the other two kinds
    // counts.
    return isTailscaleAddress(host) || isLoopbackOrLinkLocal(host) ? "" : host;
}

std::string PavoSavedHost::effectiveTailscaleHost() const {
    return firstOfKind(isTailscaleAddress, tailscaleHost, host);
}

std::string PavoSavedHost::effectiveUsbHost() const {
    return firstOfKind(isLoopbackOrLinkLocal, usbHost, host);
}

}  // namespace pavo
