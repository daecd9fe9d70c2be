#pragma once

#include "platform/host_name.h"

namespace pavo {

/// The name that the user gave the computer, as systemd-hostnamed keeps it: the pretty one, else
/// the static one without its domain. Without that service, the kernel's host name.
class SystemHostName final : public HostName {
public:
    std::optional<std::string> read() const override;
};

}  // namespace pavo
