/*
 * Finds what programs publish over AT-SPI and copies it into plain values for tests. The
 * constructor starts the bus launcher, switches accessibility on and only then initialises the
 * library. Both queries go through `walkApplication`, which looks for the application by name
 * below the desktop and hands its showing elements to a callback, parents before their children.
 * Each query walks the tree anew.
 */
#include "tests/support/screen_reader.h"

#include <functional>

#include <atspi/atspi.h>

#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

/// Owns a reference to an object of the library.
template <class Object>
struct Owned {
    // Takes over the caller's reference, so the pointer must come from a call that gives one away.
    // Null is allowed.
    explicit Owned(Object* object) : object(object) {}
    Owned(const Owned&) = delete;
    ~Owned() {
        if (object != nullptr) g_object_unref(object);
    }

    Object* object;
};

// Copies the text and frees the library's own. Null, which the library returns on an error,
// becomes an empty string.
std::string taken(gchar* text) {
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

/// Calls `visit` for each element below `parent` that is on screen, and for those below them.
void walk(AtspiAccessible* parent, const std::function<void(AtspiAccessible*)>& visit) {
    const int count = atspi_accessible_get_child_count(parent, nullptr);
    for (int index = 0; index < count; ++index) {
        const Owned child(atspi_accessible_get_child_at_index(parent, index, nullptr));
        // The tree belongs to another process and can shrink between the count and this call, so a
        // missing child is passed over.
        if (child.object == nullptr) continue;
        const Owned states(atspi_accessible_get_state_set(child.object));
        // Skips the whole subtree: a showing element below a hidden parent is not visited.
        if (!atspi_state_set_contains(states.object, ATSPI_STATE_SHOWING)) continue;
        visit(child.object);
        walk(child.object, visit);
    }
}

/// Calls `visit` for each element of the application that is on screen.
void walkApplication(const std::string& name, const std::function<void(AtspiAccessible*)>& visit) {
    const Owned desktop(atspi_get_desktop(0));
    const int count = atspi_accessible_get_child_count(desktop.object, nullptr);
    for (int index = 0; index < count; ++index) {
        const Owned application(
            atspi_accessible_get_child_at_index(desktop.object, index, nullptr));
        if (application.object == nullptr ||
            taken(atspi_accessible_get_name(application.object, nullptr)) != name) {
            continue;
        }
        // What the library keeps would lag behind the program.
        atspi_accessible_set_cache_mask(application.object, ATSPI_CACHE_NONE);
        // The loop goes on after a match, so two programs of the same name are both walked.
        walk(application.object, visit);
    }
}

}  // namespace

ScreenReader::ScreenReader() {
    // The desktop's session bus starts no service on demand, nor the settings' store.
    bus_.emplace(
        "env GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher "
        "--launch-immediately");
    // The launcher runs in the background and may not own its bus name yet, so the request is
    // repeated until `dbus-send` succeeds.
    static_cast<void>(eventually([] {
        return shell(
                   "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                   "org.freedesktop.DBus.Properties.Set string:org.a11y.Status "
                   "string:IsEnabled variant:boolean:true >/dev/null 2>&1")
                   .status == 0;
    }));
    atspi_init();
}

ScreenReader::~ScreenReader() {
    // Runs before `bus_` is destroyed, so the library lets go while the launcher still lives.
    atspi_exit();
}

std::vector<AccessibleElement> ScreenReader::elementsOf(const std::string& application) const {
    std::vector<AccessibleElement> elements;
    walkApplication(application, [&](AtspiAccessible* element) {
        std::string name = taken(atspi_accessible_get_name(element, nullptr));
        // Leaves out this element alone; the walk still goes on to its children.
        if (name.empty()) return;
        const Owned states(atspi_accessible_get_state_set(element));
        elements.push_back(
            {.role = taken(atspi_accessible_get_role_name(element, nullptr)),
             .name = std::move(name),
             .description = taken(atspi_accessible_get_description(element, nullptr)),
             .isChecked = atspi_state_set_contains(states.object, ATSPI_STATE_CHECKED) != 0,
             .isFocused = atspi_state_set_contains(states.object, ATSPI_STATE_FOCUSED) != 0});
    });
    return elements;
}

bool ScreenReader::activate(const std::string& application, const std::string& name) const {
    bool done = false;
    walkApplication(application, [&](AtspiAccessible* element) {
        // A callback cannot stop the walk, so `done` turns the rest of it into nothing. If the
        // action of one element fails, the next of that name is tried.
        if (done || taken(atspi_accessible_get_name(element, nullptr)) != name) return;
        const Owned action(atspi_accessible_get_action_iface(element));
        done = action.object != nullptr && atspi_action_do_action(action.object, 0, nullptr);
    });
    return done;
}

}  // namespace pavo::test
