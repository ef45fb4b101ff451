#include "gui/input.h"

#include "gui/detail/state.h"
#include "gui/detail/toolkit.h"

namespace qeb::gui {

double frame_time() { return state().frame.time; }
float frame_step() { return state().step; }
float frame_cost() { return state().frame.last_cost; }
Rect screen_rect() { return {Vec2(0), state().frame.size}; }
float pixels_per_point() { return state().frame.pixels_per_point; }

Modifiers modifiers() { return state().input.modifiers; }
bool key_down(Key key) { return state().input.keys_down[static_cast<size_t>(key)]; }
bool key_pressed(Key key) { return std::ranges::count(state().input.key_presses, key) > 0; }
bool consume_key(Key key, Modifiers held) {
  return modifiers() == held && std::erase(state().input.key_presses, key) > 0;
}
bool typing() { return GImGui->ActiveId != 0 && GImGui->ActiveId == GImGui->InputTextState.ID; }

bool button_down(Button button) { return state().input.buttons_down[static_cast<size_t>(button)]; }
std::optional<Vec2> pointer_position() { return state().input.pointer; }
std::span<const std::filesystem::path> dropped_files() { return state().input.dropped; }
bool files_hovering() { return state().input.files_hovering; }
bool close_asked() { return state().input.close_asked; }

void repaint() { repaint_after(0); }
void repaint_after(double seconds) { state().output.repaint_after = std::min(state().output.repaint_after, seconds); }
void copy_to_clipboard(std::string_view text) { state().platform.set_clipboard(std::string(text)); }
void request_close() { state().output.close_requested = true; }

}  // namespace qeb::gui
