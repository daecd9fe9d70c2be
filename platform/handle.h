#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace pavo {

/// Owns something that must be undone, such as a timer, a subscription or an inhibitor, and undoes
/// it when reset, replaced or destroyed.
class [[nodiscard]] Handle {
public:
    Handle() = default;
    explicit Handle(std::function<void()> release) : release_(std::move(release)) {}
    Handle(Handle&& other) noexcept : release_(std::exchange(other.release_, nullptr)) {}
    ~Handle() { reset(); }

    Handle& operator=(Handle&& other) noexcept {
        auto incoming = std::exchange(other.release_, nullptr);
        reset();
        release_ = std::move(incoming);
        return *this;
    }

    void reset() {
        if (const auto release = std::exchange(release_, nullptr)) release();
    }

    explicit operator bool() const { return release_ != nullptr; }

private:
    std::function<void()> release_;
};

/// Holds both, and is empty when both are.
inline Handle combined(Handle first, Handle second) {
    if (!first && !second) return {};
    const auto both =
        std::make_shared<std::pair<Handle, Handle>>(std::move(first), std::move(second));
    return Handle([both] { *both = {}; });
}

}  // namespace pavo
