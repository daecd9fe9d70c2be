#pragma once

#include "platform/host_name.h"

namespace pavo {

/// The kernel's host name, without its domain.
class SystemHostName final : public HostName {
public:
    std::optional<std::string> read() const override;
};

}  // namespace pavo
