#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/bytes.h"
#include "shared/protocol/change_messages.h"
#include "shared/protocol/handshake_messages.h"
#include "shared/protocol/input_events.h"
#include "shared/protocol/stats_event.h"

namespace pavo {

/// The payload of a control packet: exactly one of these records.
using PavoControlMessage =
    std::variant<PavoHello, PavoWelcome, PavoStreamReady, PavoPresetChange, PavoQualityChange,
                 PavoAudioChange, PavoScreenModeChange, PavoTargetDisplayChange,
                 PavoTransportChange, PavoTouchEvent, PavoPencilEvent, PavoKeyEvent,
                 PavoCursorEvent, PavoStatsEvent, PavoAuthReject, PavoAuthPrompt, PavoDisconnect,
                 PavoKeyframeRequest, PavoScreenPositionChange, PavoCredentialRotate,
                 PavoCredentialRotateAck>;

/// As in `{"changeAudio":{"_0":{"enabled":false}}}`. Nothing when a number in it is not finite.
std::optional<Bytes> encodeJSON(const PavoControlMessage& message);

/// Nothing when any part of the document is unreadable, and then `failure` is told why.
std::optional<PavoControlMessage> decodeJSON(ByteView payload, std::string* failure = nullptr);

}  // namespace pavo
