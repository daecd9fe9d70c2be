#pragma once

#include "platform/programs.h"

namespace pavo {

/// A program inherits the environment and the working folder, but no descriptor and no blocked or
/// ignored signal. Its standard input is empty and its standard error is thrown away.
class LinuxPrograms final : public Programs {
public:
    bool exists(const std::filesystem::path& program) const override;
    ProgramResult run(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments, const ProgramLimits& limits,
                      std::stop_token stop) override;
};

}  // namespace pavo
