#include "platform/linux/capture/x11_screen_capture.h"

#include <algorithm>
#include <stdexcept>

#include "platform/linux/capture/damage_watch.h"
#include "platform/linux/capture/parallel_converter.h"
#include "platform/linux/capture/picture_pool.h"
#include "platform/linux/capture/screen_grabber.h"

namespace pavo {
namespace {

class X11ScreenSource final : public ScreenSource {
public:
    X11ScreenSource(X11Displays& displays, const ScreenSourceSettings& settings,
                    const std::function<void()>& onChange)
        : displays_(displays),
          settings_(settings),
          scaledPictures_(settings.size, settings.queueDepth),
          damage_(x_, onChange),
          layoutChanges_(displays.subscribe(onChange)) {
        followDisplay();
    }

    bool update() override {
        followDisplay();
        const Rows damaged = damage_.takeDamagedRows();
        const Rows rows = isWhollyStale_ ? grabber_->allRows() : damaged;
        if (rows.isEmpty()) return false;

        // A grab fails when the screen has just shrunk. News of the layout is then on its way, and
        // brings another update.
        isWhollyStale_ = !grabber_->grab(rows);
        if (isWhollyStale_) return false;

        picture_.reset();
        picture_ = scaled(converted(rows));
        return true;
    }

    SharedPicture picture() const override { return picture_; }

private:
    /// Less an odd row or column, which 4:2:0 has no place for.
    XArea displayArea() const {
        const auto area = displays_.area(settings_.display);
        if (!area || isVirtual(settings_.display) != wasVirtual_) {
            throw std::runtime_error("the display is gone");
        }
        return {area->x, area->y, area->width & ~1, area->height & ~1};
    }

    void followDisplay() {
        const XArea area = displayArea();
        if (grabber_ && grabber_->area() == area) return;
        grabber_.emplace(x_, area);
        fullSizePictures_.emplace(area.size(), settings_.queueDepth);
        damage_.setArea(area);
        isWhollyStale_ = true;
    }

    SharedPicture converted(Rows changed) {
        const auto [picture, isLatest] = fullSizePictures_->take();
        converter_.convert(grabber_->pixels(), isLatest ? changed : grabber_->allRows(), *picture);
        return picture;
    }

    SharedPicture scaled(SharedPicture fullSize) {
        if (fullSize->size() == settings_.size) return fullSize;
        const auto picture = scaledPictures_.take().picture;
        scalePicture(*fullSize, *picture);
        return picture;
    }

    /// A monitor plugged in where a virtual display was has taken its place, and its id.
    bool isVirtual(DisplayId display) const {
        const auto all = displays_.all();
        const auto found = std::ranges::find(all, display, &DisplayInfo::id);
        return found != all.end() && found->kind == DisplayKind::virtualDisplay;
    }

    const X11Displays& displays_;
    const ScreenSourceSettings settings_;
    const bool wasVirtual_ = isVirtual(settings_.display);
    const XConnection x_;
    std::optional<ScreenGrabber> grabber_;
    std::optional<PicturePool> fullSizePictures_;
    PicturePool scaledPictures_;
    ParallelConverter converter_;
    SharedPicture picture_;
    bool isWhollyStale_ = true;
    DamageWatch damage_;
    Handle layoutChanges_;
};

}  // namespace

std::unique_ptr<ScreenSource> X11ScreenCapture::open(const ScreenSourceSettings& settings,
                                                     std::function<void()> onChange) {
    if (!permissions_.isGranted(Permission::screenCapture)) {
        throw std::runtime_error("this session does not let the screen be read; log in with X11");
    }
    if (!Picture::canHave(settings.size)) throw std::runtime_error("no stream can have that size");
    return std::make_unique<X11ScreenSource>(displays_, settings, onChange);
}

}  // namespace pavo
