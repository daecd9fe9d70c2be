#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace pavo::ui {

/// What a view shows: a constant, a variable to follow, or a function to ask at every refresh.
///
///     text("Idle", style)     text(&state.statusMessage, style)     text([&] { ... }, style)
template <class T>
class Live {
public:
    template <class Source>
    Live(Source source) {
        if constexpr (std::is_invocable_v<Source>) {
            read_ = [source] { return T(source()); };
        } else if constexpr (std::is_convertible_v<Source, const T*>) {
            read_ = [source] { return *source; };
        } else {
            static_assert(!(std::same_as<T, bool> && std::is_pointer_v<Source>), "always true");
            read_ = [constant = T(source)] { return constant; };
        }
    }

    T operator()() const { return read_(); }

private:
    std::function<T()> read_;
};

using Text = Live<std::string>;
using Condition = Live<bool>;
using Action = std::function<void()>;

inline Condition no(const Condition& condition) {
    return [=] { return !condition(); };
}

template <class T>
Live<T> either(const Condition& condition, T whenTrue, T whenFalse) {
    return [=] { return condition() ? whenTrue : whenFalse; };
}

inline Text either(const Condition& condition, const char* whenTrue, const char* whenFalse) {
    return either<std::string>(condition, whenTrue, whenFalse);
}

/// A value that belongs to the interface alone, such as the selected tab. Copies share it, so it
/// lasts as long as the views that captured it.
template <class T>
class ViewState {
public:
    explicit ViewState(T initial = {}) : value_(std::make_shared<T>(std::move(initial))) {}

    T operator()() const { return *value_; }
    void set(T value) const { *value_ = std::move(value); }

private:
    std::shared_ptr<T> value_;
};

}  // namespace pavo::ui
