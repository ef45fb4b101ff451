#include "gui/shell/keys.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

extern "C" Display* glfwGetX11Display();

namespace qeb::gui {

Key key_of(int glfw_key, int scancode) {
  constexpr std::pair<int, Key> kNamedKeys[] = {
      {GLFW_KEY_ESCAPE, Key::escape},
      {GLFW_KEY_ENTER, Key::enter},
      {GLFW_KEY_KP_ENTER, Key::enter},
      {GLFW_KEY_TAB, Key::tab},
      {GLFW_KEY_BACKSPACE, Key::backspace},
      {GLFW_KEY_INSERT, Key::insert},
      {GLFW_KEY_DELETE, Key::erase},
      {GLFW_KEY_LEFT, Key::left},
      {GLFW_KEY_RIGHT, Key::right},
      {GLFW_KEY_UP, Key::up},
      {GLFW_KEY_DOWN, Key::down},
      {GLFW_KEY_PAGE_UP, Key::page_up},
      {GLFW_KEY_PAGE_DOWN, Key::page_down},
      {GLFW_KEY_HOME, Key::home},
      {GLFW_KEY_END, Key::end},
      {GLFW_KEY_F3, Key::f3},
  };
  for (const auto& [theirs, ours] : kNamedKeys) {
    if (theirs == glfw_key) return ours;
  }
  if (glfw_key < GLFW_KEY_SPACE || glfw_key > GLFW_KEY_GRAVE_ACCENT) return Key::none;
  // GLFW names keys by their place on a US keyboard; a Latin letter goes by what is printed on it.
  const char* printed = glfwGetKeyName(glfw_key, scancode);
  const bool latin_letter = printed && printed[0] >= 'a' && printed[0] <= 'z';
  return character_key(latin_letter ? printed[0] : static_cast<char>(glfw_key));
}

Modifiers modifiers_of(int glfw_modifiers) {
  return {.ctrl = (glfw_modifiers & GLFW_MOD_CONTROL) != 0,
          .shift = (glfw_modifiers & GLFW_MOD_SHIFT) != 0,
          .alt = (glfw_modifiers & GLFW_MOD_ALT) != 0};
}

Modifiers modifiers_after(int glfw_modifiers, int glfw_key, bool down) {
  Modifiers modifiers = modifiers_of(glfw_modifiers);
  if (glfw_key == GLFW_KEY_LEFT_CONTROL || glfw_key == GLFW_KEY_RIGHT_CONTROL) modifiers.ctrl = down;
  if (glfw_key == GLFW_KEY_LEFT_SHIFT || glfw_key == GLFW_KEY_RIGHT_SHIFT) modifiers.shift = down;
  if (glfw_key == GLFW_KEY_LEFT_ALT) modifiers.alt = down;
  return modifiers;
}

Modifiers modifiers_on_desktop() {
  Display* display = glfwGetX11Display();
  ::Window ignored_window = 0;
  int ignored = 0;
  unsigned mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &ignored_window, &ignored_window, &ignored, &ignored, &ignored,
                &ignored, &mask);
  return {.ctrl = (mask & ControlMask) != 0, .shift = (mask & ShiftMask) != 0, .alt = (mask & Mod1Mask) != 0};
}

}  // namespace qeb::gui
