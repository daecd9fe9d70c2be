#pragma once

#include <cstdint>
#include <random>

#include "platform/bytes.h"
#include "shared/protocol/control_message.h"

namespace pavo::test {

/// Control messages as a hostile tablet writes them, of every name the protocol has and of some it
/// has not. Most are well formed, with values that the host acts on, so that it keeps changing its
/// stream; the rest have members of the wrong type, odd numbers, texts of up to a mebibyte, unknown
/// values, members missing or added, or a broken envelope. The same seed gives the same messages.
class ControlMutator {
public:
    explicit ControlMutator(std::uint64_t seed) : random_(seed) {}

    /// One control packet's payload. A hello starts from `ownHello`, which the host would welcome.
    Bytes next(const PavoHello& ownHello);

    /// Of all the payloads so far.
    std::uint64_t messageCount() const { return messageCount_; }
    std::uint64_t byteCount() const { return byteCount_; }

private:
    PavoControlMessage wellFormed(std::size_t index, const PavoHello& ownHello);

    std::mt19937_64 random_;
    std::uint64_t messageCount_ = 0;
    std::uint64_t byteCount_ = 0;
};

}  // namespace pavo::test
