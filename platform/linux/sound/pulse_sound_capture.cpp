/*
 * Keeps sound coming from the default sink's monitor through a chain of callbacks on the loop's
 * thread. A timer connects a context, a ready context subscribes to server changes and asks for
 * the default sink, and the answer starts a recording on that sink's monitor. A failed context,
 * query or recording leads back to the timer, which starts the chain afresh. The listener hears
 * when availability changes, not of each retry.
 */
#include "platform/linux/sound/pulse_sound_capture.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <pulse/pulseaudio.h>

#include "platform/linux/sound/pulse_recording.h"

namespace pavo {
namespace {

constexpr pa_usec_t retryInterval = PA_USEC_PER_SEC;

void forget(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

// The callback goes first, because disconnecting changes the state and would otherwise report a
// failure while the context is being torn down.
void disconnect(pa_context* context) {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

/// Keeps a recording running on whichever sink is the default, of whichever server there is. Once
/// constructed, it lives on the thread of its loop.
class DefaultSinkFollower {
public:
    DefaultSinkFollower(pa_sample_spec format, SoundCapture::Listener listener)
        : format_(format), listener_(std::move(listener)) {
        if (!loop_) throw std::runtime_error("cannot listen for sound");
        connectAfter(0);
        pa_threaded_mainloop_set_name(loop_.get(), "audio.capture");
        pa_threaded_mainloop_start(loop_.get());
    }

    // Stopping waits for the thread to end, so no callback runs while the members are destroyed.
    // It must not happen on the loop's own thread, which rules out dropping the handle in a
    // listener's callback.
    ~DefaultSinkFollower() { pa_threaded_mainloop_stop(loop_.get()); }

private:
    static DefaultSinkFollower& from(void* self) {
        return *static_cast<DefaultSinkFollower*>(self);
    }

    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(loop_.get()); }

    void connectAfter(pa_usec_t delay) {
        const auto onTime = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            from(self).connect();
        };
        timeval time{};
        pa_timeval_add(pa_gettimeofday(&time), delay);
        pa_time_event* timer = api()->time_new(api(), &time, onTime, this);
        retry_ = Handle([this, timer] { api()->time_free(timer); });
    }

    void connect() {
        recording_.reset();
        context_.reset(pa_context_new(api(), "Pavoline"));
        if (!context_) return connectAfter(retryInterval);

        pa_context_set_state_callback(
            context_.get(), [](pa_context*, void* self) { from(self).followServerState(); }, this);
        if (pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            fail();
        }
    }

    void followServerState() {
        const pa_context_state_t state = pa_context_get_state(context_.get());
        if (!PA_CONTEXT_IS_GOOD(state)) return fail();
        if (state != PA_CONTEXT_READY) return;

        const auto onChange = [](pa_context*, pa_subscription_event_type_t, std::uint32_t,
                                 void* self) { from(self).askForDefaultSink(); };
        // Subscribing before asking leaves no gap in which a change of the default sink could go
        // unnoticed.
        pa_context_set_subscribe_callback(context_.get(), onChange, this);
        forget(pa_context_subscribe(context_.get(), PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
        askForDefaultSink();
    }

    void askForDefaultSink() {
        // A good answer comes in two calls, first with the sink and then with null and a positive
        // end; a negative end means failure.
        const auto onAnswer = [](pa_context*, const pa_sink_info* sink, int end, void* self) {
            if (end < 0) from(self).fail();
            if (sink != nullptr) from(self).record(sink->monitor_source_name);
        };
        forget(pa_context_get_sink_info_by_name(context_.get(), "@DEFAULT_SINK@", onAnswer, this));
    }

    void record(const std::string& monitor) {
        if (recording_ && recording_->isRecording(monitor)) return;
        recording_.emplace(*context_, monitor, format_,
                           PulseRecording::Listener{.onBuffer = listener_.onBuffer,
                                                    .onReady = [this] { succeed(); },
                                                    .onFailure = [this] { fail(); }});
    }

    void succeed() {
        // A retry still pending would tear down the recording that has just become ready.
        retry_.reset();
        if (std::exchange(isAvailable_, true) != true) listener_.onAvailable();
    }

    void fail() {
        // The recording may be what calls this, and must not be destroyed in its own callback, so
        // the teardown is left to the timer.
        connectAfter(retryInterval);
        if (std::exchange(isAvailable_, false) != false) {
            listener_.onUnavailable(pa_strerror(pa_context_errno(context_.get())));
        }
    }

    const pa_sample_spec format_;
    const SoundCapture::Listener listener_;
    // Declared before the timer, context and recording, and so freed after them, since they depend
    // on it.
    const std::unique_ptr<pa_threaded_mainloop, decltype(&pa_threaded_mainloop_free)> loop_{
        pa_threaded_mainloop_new(), pa_threaded_mainloop_free};
    // Empty until the first outcome, so that one is reported whether good or bad.
    std::optional<bool> isAvailable_;
    Handle retry_;
    std::unique_ptr<pa_context, void (*)(pa_context*)> context_{nullptr, disconnect};
    std::optional<PulseRecording> recording_;
};

}  // namespace

Handle PulseSoundCapture::listen(int sampleRate, int channelCount, Listener listener) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(sampleRate),
                                static_cast<std::uint8_t>(channelCount)};
    auto follower = std::make_shared<DefaultSinkFollower>(format, std::move(listener));
    return Handle([follower = std::move(follower)]() mutable { follower.reset(); });
}

}  // namespace pavo
