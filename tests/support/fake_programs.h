#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "platform/guarded.h"
#include "platform/programs.h"

namespace pavo::test {

/// No program exists until the test gives an output; then every program does, and prints that.
class FakePrograms final : public Programs {
public:
    void setOutput(std::optional<std::string> output) { output_.exchange(std::move(output)); }
    int runCount() const { return runCount_; }

    bool exists(const std::filesystem::path&) const override { return output_.copy().has_value(); }

    ProgramResult run(const std::filesystem::path&, const std::vector<std::string>&,
                      const ProgramLimits&, std::stop_token) override {
        ++runCount_;
        return {.output = output_.copy().value_or("")};
    }

private:
    Guarded<std::optional<std::string>> output_;
    std::atomic<int> runCount_ = 0;
};

}  // namespace pavo::test
