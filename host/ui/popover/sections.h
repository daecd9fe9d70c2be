#pragma once

#include "host/ui/host.h"
#include "host/ui/kit/view.h"

namespace pavo::ui {

// The items of the popover's column, from the top.

/// For as long as a request waits.
View requestCard(const Host& host);
View permissionsSection(const Host& host);
View statusBlock(const Host& host);
View displaySection(const Host& host);

/// While a tablet is connected.
View streamControls(const Host& host);

/// While none is: the tablets within reach, and this host's addresses and pairing code.
View connectTargets(const Host& host);

View preferences(const Host& host);

}  // namespace pavo::ui
