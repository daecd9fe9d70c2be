#pragma once

#include <gmock/gmock.h>

#include "host/services/input/input_injector.h"
#include "platform/linux/input/x11_input_sink.h"
#include "platform/linux/input/x11_pointer.h"
#include "tests/support/fake_permissions.h"
#include "tests/support/input_window.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {

/// The real injector, aimed at a virtual display of 2000 by 1200 pixels that an application's
/// window fills. The display stands to the left of the monitor, so that it has a neighbour beyond
/// its right edge.
class InputDesktop : public testing::Test {
protected:
    InputDesktop() { plugIn(); }

    void plugIn() {
        sink.emplace(displays, clock);
        injector.emplace(display->id(), *sink, pointer, displays, permissions, clock);
    }

    void unplug() {
        injector.reset();
        sink.reset();
    }

    ManualScheduler clock;
    FakePermissions permissions;
    X11Displays displays;
    const std::unique_ptr<VirtualDisplay> display = createDisplay();
    InputWindow window{displays.area(display->id()).value()};
    X11Pointer pointer{displays};
    std::optional<X11InputSink> sink;
    std::optional<PavoInputInjector> injector;

private:
    std::unique_ptr<VirtualDisplay> createDisplay() {
        const DisplayId monitor = displays.mainDisplay();
        auto created = displays.createVirtualDisplay("Tablet", {{{1000, 600}, 60}});
        created->extend(monitor, {-1000, 50});
        return created;
    }
};

}  // namespace pavo::test
