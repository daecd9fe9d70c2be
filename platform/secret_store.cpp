#include "platform/secret_store.h"

#include <fmt/core.h>

namespace pavo {
namespace {

std::string_view advice(SecretStore::Failure::Status status) {
    using enum SecretStore::Failure::Status;
    switch (status) {
        case unreachable:
            return "No keyring is running. Start GNOME Keyring or another Secret Service.";
        case unresponsive: return "The keyring does not answer. Check its prompts, or restart it.";
        case locked: return "The keyring is locked. Unlock your login keyring.";
        case notSetUp: return "There is no default keyring. Create one in your password manager.";
        case refused: break;
    }
    return "The keyring refused the request.";
}

}  // namespace

SecretStore::Failure::Failure(Status status, std::string detail)
    : std::runtime_error(detail.empty() ? std::string(advice(status))
                                        : fmt::format("{} ({})", advice(status), detail)),
      status(status),
      detail(std::move(detail)) {}

}  // namespace pavo
