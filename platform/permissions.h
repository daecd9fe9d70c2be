#pragma once

namespace pavo {

enum class Permission {
    /// To read the picture of a display.
    screenCapture,
    /// To post input, and to look into other applications' windows.
    accessibility,
};

/// What the system allows this program to do.
class Permissions {
public:
    virtual ~Permissions() = default;

    /// Thread-safe, and cheap enough to ask for every input event.
    virtual bool isGranted(Permission permission) const = 0;

    /// Lets the system ask the user, where it has a way to. The answer shows in `isGranted`.
    virtual void request(Permission permission) = 0;
};

}  // namespace pavo
