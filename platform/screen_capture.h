#pragma once

#include <functional>
#include <memory>

#include "platform/display_layout.h"
#include "platform/picture.h"

namespace pavo {

struct ScreenSourceSettings {
    DisplayId display = noDisplay;

    /// The whole display is scaled to this, also after it has been resized.
    Size size;

    /// How many pictures are kept for reuse.
    int queueDepth = 0;

    bool operator==(const ScreenSourceSettings&) const = default;
};

/// What one display shows, without the pointer. For one thread at a time.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    /// Brings `picture` up to date and tells whether it changed. Throws when the display is gone.
    virtual bool update() = 0;

    /// Null until an update has returned true.
    virtual SharedPicture picture() const = 0;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    /// `onChange` is called, on any thread, when an update may have something to tell, and never
    /// once the source is destroyed. Throws when the display cannot be captured.
    virtual std::unique_ptr<ScreenSource> open(const ScreenSourceSettings& settings,
                                               std::function<void()> onChange) = 0;
};

}  // namespace pavo
