#pragma once

#include <gmock/gmock.h>

#include "host/services/input/input_injector.h"
#include "tests/support/fake_displays.h"
#include "tests/support/fake_input_sink.h"
#include "tests/support/fake_permissions.h"
#include "tests/support/fake_pointer.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {

class InjectorFixture : public testing::Test {
protected:
    static constexpr Rect bounds{1512, 100, 1920, 1080};

    /// Each returns what was posted since it was last called.
    std::vector<MouseEvent> takeMouse() { return sink.mouseEvents.exchange({}); }
    std::vector<ScrollEvent> takeScrolls() { return sink.scrollEvents.exchange({}); }
    std::vector<KeyEvent> takeKeys() { return sink.keyEvents.exchange({}); }

    ManualScheduler clock;
    FakeDisplays displays;
    FakePermissions permissions;
    FakePointer pointer;
    FakeInputSink sink;
    const DisplayId display = displays.plug(bounds);
    PavoInputInjector injector{display, sink, pointer, displays, permissions, clock};
};

}  // namespace pavo::test
