#pragma once

#include "platform/picture.h"

namespace pavo::test {

/// A page full of smoothed black text on white, as a terminal shows it at 192 dpi. It is the same
/// on every run, and its top continues its bottom, so it can scroll for ever.
class TextPage {
public:
    explicit TextPage(Size size);

    /// The page's height is rounded up to whole lines.
    Size size() const { return size_; }

    /// Grey levels from 0 to 255. `y` wraps around.
    ByteView row(int y) const { return rowOf(greys_, y); }

    /// What a screen of the size asked for shows, scrolled by `offset` pixels.
    Picture picture(int offset = 0) const;

private:
    ByteView rowOf(const Bytes& samples, int y) const;

    Size screen_;
    Size size_;
    Bytes greys_;
    Bytes lumas_;
};

}  // namespace pavo::test
