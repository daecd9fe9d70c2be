// Showing the tablet the other of the two displays, without a new stream where that can be done.

#include "host/controller/controller.h"

namespace pavo {

using controller::logger;

// Filters the request before it touches a stream. A headless host answers with the virtual display
// whatever was asked for, and asking for the virtual display while mirroring becomes a change of
// mode. Otherwise the selection is stored first, then capture is retargeted or the stream
// restarted.
void PavoMacController::switchTargetDisplay(std::int64_t requested) {
    if (requested != mainDisplayIndex && requested != virtualDisplayIndex) return;
    // Narrowed only after the comparison in 64 bits, so that 2^32 + mainDisplayIndex is refused
    // and not wrapped to a valid index.
    const int index = static_cast<int>(requested);

    if (state_->isHeadless) {
        state_.edit().selectedDisplayIndex = virtualDisplayIndex;
        return sendControlMessage(PavoTargetDisplayChange{virtualDisplayIndex});
    }
    if (index == virtualDisplayIndex && state_->displayMode == PavoScreenMode::mirror) {
        return setDisplayMode(PavoScreenMode::extend);
    }
    if (index == state_->selectedDisplayIndex) return;

    state_.edit().selectedDisplayIndex = index;
    const DisplayId display = displayAt(index);
    logger.notice("Switching target display to Display {} (ID: {})", index, asPrivate(display));

    // Taken before any restart, so that the announcement can tell after its wait whether the link
    // is still the same one.
    const auto connection = activeConnection();
    if (streaming_.streamTask.isActive()) {
        restartStream();  // The run that is under way has chosen the other display.
    } else if (!captureEngine_.isCapturing()) {
        if (state_->isConnected) activateInput(display);
    } else if (!retargetCapture(display, index)) {
        restartStream();
    }
    // Comes after the branches above, because the announcement waits for the streamTask that a
    // restart may have set.
    streaming_.targetAnnouncementTask = announceTargetDisplay(index, connection);
}

/// False when it takes a new stream.
bool PavoMacController::retargetCapture(DisplayId display, int index) {
    // The encoder's size stands for the running stream. Any difference in size counts, even at the
    // same aspect: 1920x1080 to 2560x1440 also takes a new stream.
    const Size current{videoEncoder_.width(), videoEncoder_.height()};
    if (const Size size = streamSizeFor(display); size != current) {
        logger.notice(
            "Aspect change detected ({}x{} -> {}x{}), restarting stream for Display {}...",
            current.width, current.height, asPrivate(size.width), asPrivate(size.height), index);
        return false;
    }
    if (!isCapturable(display)) {
        logger.notice("SCDisplay {} not found in shareable content, restarting stream...",
                      asPrivate(display));
        return false;
    }
    try {
        captureEngine_.switchDisplay(display);
    } catch (const std::exception& error) {
        logger.error("switchDisplay failed ({}), restarting stream...", error.what());
        return false;
    }
    // Input follows only once capture has switched, so each return of false leaves it on the old
    // display. The keyframe lets the tablet decode the new picture without reference to the old
    // display's frames.
    armInput(display);
    videoEncoder_.requestKeyframe();
    logger.notice("ScreenCaptureKit switched to Display {} in <10ms", index);
    return true;
}

Task PavoMacController::announceTargetDisplay(int index, Connection connection) {
    co_await streaming_.streamTask.ended(main_);
    // The restart may have failed, or a change of mode may have overtaken it.
    if (connection != activeConnection() || index != state_->selectedDisplayIndex) co_return;

    sendControlMessage(PavoTargetDisplayChange{index});
    setStatus(fmt::format("Viewing Display {} ({}) on {}", index,
                          index == mainDisplayIndex ? "Mac Screen" : "iPad Extended",
                          state_->connectedDeviceName));
}

}  // namespace pavo
