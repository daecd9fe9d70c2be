#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/geometry.h"
#include "platform/virtual_key.h"

namespace pavo {

/// An event that has these is seen with exactly these, and they do not outlast it. An event without
/// is seen with the modifier keys that are down.
struct Modifiers {
    bool command = false;
    bool shift = false;
    bool option = false;
    bool control = false;

    /// With these a key gives a command and writes nothing.
    bool makeShortcut() const { return command || option || control; }

    bool operator==(const Modifiers&) const = default;
};

enum class MouseButton { left, right };

struct PenState {
    /// From 0 to 1.
    double pressure = 0;
    /// From -1 to 1 each way.
    std::optional<Point> tilt;
    std::optional<double> rotationDegrees;
};

/// Whatever its action, the event first takes the pointer to its position.
struct MouseEvent {
    enum class Action { move, down, drag, up };

    Action action = Action::move;
    MouseButton button = MouseButton::left;
    Point position;
    /// The bounds of the display it is meant for, if any. A position on their right or bottom edge
    /// belongs to that display and not to its neighbour.
    Rect display;
    /// 2 for the second click of a double click.
    std::optional<std::int64_t> clickState;
    /// Whole points since the event before.
    std::optional<Point> delta;
    std::optional<Modifiers> modifiers;
    std::optional<PenState> pen;
};

/// In pixels. Positive amounts move the content to the right and down.
struct ScrollEvent {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::optional<Modifiers> modifiers;
    /// The first of a new scroll: nothing that the scrolls before left over is carried into it.
    bool startsAfresh = false;

    bool operator==(const ScrollEvent&) const = default;
};

struct KeyEvent {
    /// A tap is a down and its up. A key that stays down does not repeat by itself.
    enum class Action { down, up, tap };

    Action action = Action::tap;
    /// Nothing for text that belongs to no key.
    std::optional<VirtualKey> key;
    /// Typed in place of what the key would write, whatever the keyboard layout.
    std::string text;
    std::optional<Modifiers> modifiers;
    /// The ASCII character that the sender's own layout has on the key, which says what a shortcut
    /// means.
    std::optional<char> legend;

    bool operator==(const KeyEvent&) const = default;
};

enum class DesktopAction { showAllWindows, showApplicationWindows, spaceToRight, spaceToLeft };

/// Hands input to the desktop as if the user had made it. Posting never waits. Events arrive in
/// order, except that the mouse does not queue behind a text that takes long to type; when too much
/// is waiting, all but releases is dropped. Thread-safe.
class InputSink {
public:
    virtual ~InputSink() = default;

    virtual void post(const MouseEvent& event) = 0;
    virtual void post(const ScrollEvent& event) = 0;
    virtual void post(std::span<const KeyEvent> events) = 0;

    /// Gives up the key presses that are still waiting for their turn.
    virtual void cancelTyping() = 0;

    /// Asks the desktop in its own way. Where it has none, nothing happens: keys that stand in for
    /// the action elsewhere would mean something else to the application in front.
    virtual void perform(DesktopAction action) = 0;
};

}  // namespace pavo
