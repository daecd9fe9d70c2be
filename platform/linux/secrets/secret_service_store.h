#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/secret_store.h"

namespace pavo {

/// The desktop's Secret Service, such as GNOME Keyring. A call waits for it no longer than
/// `patience`, and while that one is still unanswered the next fail at once. When the keyring is
/// locked or not yet made, the desktop prompts the user once, and nobody waits for the answer.
std::unique_ptr<SecretStore> makeSecretServiceStore(Duration patience = 3s);

}  // namespace pavo
