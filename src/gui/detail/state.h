// What the functions of gui/ share within a frame and from one frame to the next.
#pragma once

#include <any>
#include <bitset>
#include <unordered_map>
#include <utility>

#include "gui/context.h"
#include "gui/detail/flow.h"
#include "gui/detail/glyph_cache.h"
#include "gui/detail/layout_memory.h"
#include "gui/widgets.h"

struct ImGuiContext;

namespace qeb::gui {

// The order in which surfaces are stacked.
enum class Layer { panels, overlay, windows, middle, foreground, highlight, backdrop, modal, popup, tooltip };

struct InputState {
  Modifiers modifiers;
  std::bitset<256> keys_down;
  std::vector<Key> key_presses;
  std::vector<std::filesystem::path> dropped;
  bool files_hovering = false;
  bool close_asked = false;

  std::optional<Vec2> pointer;
  Vec2 pointer_delta{0};
  float scroll = 0;  // points
  std::bitset<3> buttons_down;
};

// From the first button going down to the last one coming up.
struct Gesture {
  Id owner = 0;
  Button button = Button::primary;
  Vec2 origin{0};
  double time = -1;
  bool active = false;
  bool began = false;  // in this frame
  bool ended = false;  // in this frame
  bool is_drag = false;
  bool became_drag = false;    // in this frame
  bool repeats_click = false;  // closely follows a click at the same place
};

struct HoverText {
  Id owner = 0;
  double since = 0;
  bool wanted = false;  // in this frame
  std::string text;     // to show in this frame
};

struct OpenPopup {
  Id id = 0;
  bool in_menu_bar = false;
  bool drawn = true;  // in this frame
};

// What a panel, window or popup sets for everything inside it.
struct Surroundings {
  std::string name;
  Id id = 0;
  float opacity = 1;
  bool enabled = true;
  size_t popup_depth = 0;
};

struct State {
  explicit State(Platform& desktop) : platform(desktop) {}

  Platform& platform;
  ImGuiContext* toolkit = nullptr;
  GlyphCache glyphs;
  EventQueue events;
  std::string clipboard;  // lent to the toolkit

  FrameInput frame;
  float step = 0;
  FrameOutput output;
  bool records_items = false;

  InputState input;
  Gesture gesture;
  bool hover_taken = false;
  bool sheet_hidden = false;  // a new one is being measured, and cannot take the pointer until the frame after next
  HoverText hover_text;
  std::vector<OpenPopup> popups;  // outermost first

  Surroundings surroundings;
  std::vector<Flow> flows;
  Rect last_rect;
  Rect central;
  std::unordered_map<Id, uint32_t> id_uses;
  std::unordered_map<uint32_t, Layer> layers;  // by toolkit window
  std::unordered_map<Id, std::any> memory;
  LayoutMemory layout;
};

// The state of the context whose frame is running.
State& state();

// An identity that is the same in every frame. Equal names in one container differ by their order.
Id make_id(std::string_view kind, std::string_view name);

// A value that lasts from frame to frame.
template <class T>
T& remembered(Id id, T initial = {}) {
  std::any& kept = state().memory[id];
  if (!kept.has_value()) kept = std::move(initial);
  return std::any_cast<T&>(kept);
}

// Stores a size that the next frame lays out by, and asks for that frame when it is new.
template <class T>
void remember_measure(T& stored, const T& measured) {
  if (stored != measured) state().output.layout_settled = false;
  stored = measured;
}

// Gives `value` to `variable` and returns what puts the old one back.
template <class T>
auto replace(T& variable, T value) {
  return [&variable, old = std::exchange(variable, std::move(value))] { variable = old; };
}

// Adds an item, completed by its surroundings, to the frame's list when items are recorded.
void record(Item item);

}  // namespace qeb::gui
