#pragma once

#include <memory>

#include <gio/gio.h>

namespace pavo::glib {

template <auto release>
struct Releaser {
    void operator()(auto* pointer) const { release(pointer); }
};

/// Owns one reference to a GObject, or to whatever else `release` frees.
template <class T, auto release = g_object_unref>
using Owned = std::unique_ptr<T, Releaser<release>>;

/// Takes the callbacks of the objects that this thread makes meanwhile. They would otherwise go to
/// the process's default context, which is the interface's loop.
class PrivateContext {
public:
    PrivateContext() { g_main_context_push_thread_default(context_.get()); }
    PrivateContext(const PrivateContext&) = delete;

    ~PrivateContext() {
        // Objects finish freeing themselves in callbacks.
        while (g_main_context_iteration(context_.get(), /*may_block=*/FALSE)) {
        }
        g_main_context_pop_thread_default(context_.get());
    }

private:
    Owned<GMainContext, g_main_context_unref> context_{g_main_context_new()};
};

}  // namespace pavo::glib
