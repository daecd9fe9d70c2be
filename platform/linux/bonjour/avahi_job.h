#pragma once

#include <avahi-client/client.h>

namespace pavo {

/// Something we want of the daemon, and ask for afresh each time the daemon turns up. Both calls
/// are made on the Avahi loop.
class AvahiJob {
public:
    virtual ~AvahiJob() = default;

    virtual void begin(AvahiClient& client) = 0;

    /// Lets go of all that was made with the client. Harmless when nothing was.
    virtual void end() = 0;
};

}  // namespace pavo
