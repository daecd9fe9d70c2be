#pragma once

#include "platform/linux/x11/x_connection.h"

namespace pavo {

/// Asks the window manager for the workspace `offset` places on; at either end of the row nothing
/// happens. False when it does not tell of its workspaces (EWMH).
bool moveAlongWorkspaces(const XConnection& x, int offset);

}  // namespace pavo
