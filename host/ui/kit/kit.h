#pragma once

// The vocabulary in which the windows are written; view.h says how it works.

#include "host/ui/kit/buttons.h"
#include "host/ui/kit/confirmation.h"
#include "host/ui/kit/labels.h"
#include "host/ui/kit/pickers.h"
#include "host/ui/kit/scrolling.h"
#include "host/ui/kit/stacks.h"
#include "host/ui/kit/symbols.h"
#include "host/ui/kit/text_field.h"
#include "host/ui/kit/toggles.h"
#include "host/ui/kit/view.h"
