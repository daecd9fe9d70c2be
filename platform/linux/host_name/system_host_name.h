#pragma once

#include <optional>
#include <string>

#include "platform/guarded.h"
#include "platform/host_name.h"
#include "platform/linux/power/bus.h"

namespace pavo {

/// The name that the user gave the computer, as systemd-hostnamed keeps it: the pretty one, else
/// the static one without its domain. Without either, the kernel's host name of the moment.
///
/// hostnamed is asked once, when this is made, and again each time it says that a name changed,
/// on a thread of this object; a read never waits for it.
class SystemHostName final : public HostName {
public:
    SystemHostName();

    std::optional<std::string> read() const override;

private:
    struct Names {
        std::string pretty;
        std::string staticName;
    };

    static int handleNamesChanged(sd_bus_message* signal, void* self, sd_bus_error*);
    static int handleNames(sd_bus_message* reply, void* self, sd_bus_error*);
    void keepNames(sd_bus_message* reply);

    Guarded<Names> names_;
    std::optional<BusThread> changes_;
};

}  // namespace pavo
