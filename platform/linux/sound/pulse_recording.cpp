#include "platform/linux/sound/pulse_recording.h"

namespace pavo {
namespace {

constexpr pa_usec_t bufferDuration = 10 * PA_USEC_PER_MSEC;

/// The server wakes us for two buffers at a time, which halves the wake-ups of this thread and of
/// the network's, and the writes to the network. The first of the two waits 10 ms longer.
constexpr std::uint32_t buffersPerFragment = 2;

/// Sound that has waited longer than this many buffers is dropped by the server, not played late.
constexpr std::uint32_t longestBacklog = 50;

void close(pa_stream* stream) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

PulseRecording& from(void* self) {
    return *static_cast<PulseRecording*>(self);
}

}  // namespace

PulseRecording::PulseRecording(pa_context& context, std::string source,
                               const pa_sample_spec& format, Listener listener)
    : source_(std::move(source)),
      listener_(std::move(listener)),
      format_{.channelCount = format.channels, .bitsPerChannel = 32, .isFloat = true},
      bufferBytes_(pa_usec_to_bytes(bufferDuration, &format)),
      stream_(pa_stream_new(&context, "Sound for the tablet", &format, nullptr), close) {
    if (!stream_ || !connect()) listener_.onFailure();
}

bool PulseRecording::isRecording(const std::string& source) const {
    return source == source_ && stream_ && PA_STREAM_IS_GOOD(pa_stream_get_state(stream_.get()));
}

bool PulseRecording::connect() {
    pa_stream_set_state_callback(
        stream_.get(), [](pa_stream*, void* self) { from(self).followState(); }, this);
    pa_stream_set_read_callback(
        stream_.get(), [](pa_stream*, std::size_t, void* self) { from(self).read(); }, this);

    const auto size = static_cast<std::uint32_t>(bufferBytes_);
    const pa_buffer_attr buffering{.maxlength = size * longestBacklog,
                                   .fragsize = size * buffersPerFragment};

    // When its sink is unplugged, a stream that may move is moved to the microphone.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    return pa_stream_connect_record(stream_.get(), source_.c_str(), &buffering, flags) == 0;
}

void PulseRecording::followState() {
    const pa_stream_state_t state = pa_stream_get_state(stream_.get());
    if (state == PA_STREAM_READY) listener_.onReady();
    if (!PA_STREAM_IS_GOOD(state)) listener_.onFailure();
}

void PulseRecording::read() {
    const void* data = nullptr;
    std::size_t size = 0;
    while (pa_stream_peek(stream_.get(), &data, &size) == 0 && size > 0) {
        // No data with a size is a hole in the recording.
        if (const auto* bytes = static_cast<const std::uint8_t*>(data)) {
            pending_.insert(pending_.end(), bytes, bytes + size);
        }
        pa_stream_drop(stream_.get());
        deliverWholeBuffers();
    }
}

void PulseRecording::deliverWholeBuffers() {
    ByteView rest = pending_;
    for (; rest.size() >= bufferBytes_; rest = rest.subspan(bufferBytes_)) {
        listener_.onBuffer({format_, {rest.first(bufferBytes_)}});
    }
    pending_.erase(pending_.begin(), pending_.end() - std::ssize(rest));
}

}  // namespace pavo
