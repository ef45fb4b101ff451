// The toolkit's header, and conversions to its types.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include "gui/theme.h"

namespace qeb::gui {

inline ImVec2 to_im(Vec2 v) { return {v.x, v.y}; }
inline ImVec4 to_im(Colour c) { return ImColor(c.r, c.g, c.b, c.a); }

}  // namespace qeb::gui
