// What the user did in this frame, and what a frame may ask of its window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "gui/geometry.h"

namespace qeb::gui {

// Letters, digits and punctuation have their upper-case ASCII code: see `character_key`.
enum class Key : uint8_t {
  none = 0,
  escape,
  enter,
  tab,
  backspace,
  insert,
  erase,
  left,
  right,
  up,
  down,
  page_up,
  page_down,
  home,
  end,
  f3,
  space = ' ',
};

// The key of a character: `character_key('S')`, `character_key('1')`, `character_key('[')`.
constexpr Key character_key(char c) { return static_cast<Key>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

enum class Button : uint8_t { primary, secondary, middle };

struct Modifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;

  bool operator==(const Modifiers&) const = default;
};

inline constexpr Modifiers kCtrl{.ctrl = true};
inline constexpr Modifiers kShift{.shift = true};
inline constexpr Modifiers kAlt{.alt = true};

// The clock at the start of this frame, and its step since the last one, in seconds. After a file dialog the clock
// reads the time of its answer.
double frame_time();
float frame_step();
// What the last frame took to lay out and draw, without its wait for the display or for input.
float frame_cost();

Rect screen_rect();
float pixels_per_point();

Modifiers modifiers();
bool key_down(Key key);
// Whether a press or repeat of `key`, with any modifiers, arrived and has not been consumed.
bool key_pressed(Key key);
// Takes the presses of `key` with exactly `held`, so that nothing later in the frame sees them.
bool consume_key(Key key, Modifiers held = {});
// Whether a text field has the keyboard.
bool typing();

bool button_down(Button button);
std::optional<Vec2> pointer_position();
std::span<const std::filesystem::path> dropped_files();
// Whether files are being dragged over the window, not yet dropped.
bool files_hovering();
// Whether the user asked the window to close in this frame. It stays open unless `request_close` follows.
bool close_asked();

// Asks for the next frame at once, or at the latest after `seconds`. Input always brings one.
void repaint();
void repaint_after(double seconds);
void copy_to_clipboard(std::string_view text);
void request_close();

}  // namespace qeb::gui
