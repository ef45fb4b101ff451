// Everything that interface code needs. The toolkit underneath stays out of sight.
#pragma once

#include "gui/dialogs.h"
#include "gui/input.h"
#include "gui/layout.h"
#include "gui/menus.h"
#include "gui/painter.h"
#include "gui/theme.h"
#include "gui/widgets.h"
#include "gui/windows.h"
