#pragma once

#include "gui/widgets.h"

namespace qeb::ui {

// Shows a control whose action is not built yet, disabled.
inline void unwired(gui::Widget&& widget) { widget.enabled(false); }

}  // namespace qeb::ui
