#pragma once

#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/guarded.h"
#include "platform/screen_capture.h"

namespace pavo::test {

/// Displays that change, refuse to be captured or vanish when the test says so. Thread-safe.
class FakeScreenCapture final : public ScreenCapture {
public:
    std::unique_ptr<ScreenSource> open(const ScreenSourceSettings& settings,
                                       std::function<void()> onChange) override {
        const auto state = state_.lock();
        if (state->refusal) throw std::runtime_error(*state->refusal);
        state->opened.push_back(settings);
        const auto display = state->displays.insert(state->displays.end(), {std::move(onChange)});
        return std::make_unique<Source>(state_, display, settings.size);
    }

    /// Changes the screen; `shade` becomes the first luma sample of its pictures.
    void draw(std::uint8_t shade = 0) {
        const auto state = state_.lock();
        state->shade = shade;
        for (Display& display : state->displays) {
            display.hasChanged = true;
            display.onChange();
        }
    }

    /// Makes the streams that are running stop by themselves.
    void loseDisplay() {
        const auto state = state_.lock();
        for (Display& display : state->displays) {
            display.isGone = true;
            display.onChange();
        }
    }

    /// Makes `open` throw this text, or work again.
    void refuse(std::optional<std::string> reason) { state_.lock()->refusal = std::move(reason); }

    /// One entry for every start, switch and reconfiguration that succeeded.
    std::vector<ScreenSourceSettings> opened() const { return state_.lock()->opened; }
    bool isOpen() const { return !state_.lock()->displays.empty(); }

private:
    struct Display {
        std::function<void()> onChange;
        bool hasChanged = true;
        bool isGone = false;
    };
    struct State {
        std::list<Display> displays;
        std::vector<ScreenSourceSettings> opened;
        std::optional<std::string> refusal;
        std::uint8_t shade = 0;
    };

    class Source final : public ScreenSource {
    public:
        Source(Guarded<State>& state, std::list<Display>::iterator display, Size size)
            : state_(state), display_(display), size_(size) {}
        ~Source() override { state_.lock()->displays.erase(display_); }

        bool update() override {
            const auto state = state_.lock();
            if (display_->isGone) throw std::runtime_error("the display is gone");
            if (!std::exchange(display_->hasChanged, false)) return false;
            picture_ = std::make_shared<Picture>(size_);
            *picture_->row(Picture::luma, 0) = state->shade;
            return true;
        }

        SharedPicture picture() const override { return picture_; }

    private:
        Guarded<State>& state_;
        std::list<Display>::iterator display_;
        Size size_;
        std::shared_ptr<Picture> picture_;
    };

    Guarded<State> state_;
};

}  // namespace pavo::test
