#pragma once

#include "host/ui/kit/view.h"
#include "platform/scheduler.h"
#include "shared/credentials/pairing_payload.h"

namespace pavo::ui {

/// The pairing code on a white card, for a symbol of about `side` points; nothing when no code can
/// be made. The modules are whole pixels and large enough for a camera, and they have their quiet
/// zone, even if the card must grow a little for that. Its time stamp stays fresh on screen.
View qrCard(Scheduler& main, int side, Live<PavoPairingPayload> payload);

}  // namespace pavo::ui
