// GLFW's keys and modifiers in our terms.
#pragma once

#include "gui/input.h"

namespace qeb::gui {

Key key_of(int glfw_key, int scancode);
Modifiers modifiers_of(int glfw_modifiers);
// A key event carries the modifiers from before it, even when the key is one of them.
Modifiers modifiers_after(int glfw_modifiers, int glfw_key, bool down);
// What is held right now, whichever window has the keyboard: during a drop, ours does not.
Modifiers modifiers_on_desktop();

}  // namespace qeb::gui
