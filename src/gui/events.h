// Raw input as a window, or a test, reports it.
#pragma once

#include <deque>
#include <variant>
#include <vector>

#include "gui/input.h"

namespace qeb::gui {

namespace event {
struct PointerMoved {
  std::optional<Vec2> position;  // none when the pointer has left the window
};
struct ButtonChanged {
  Button button = Button::primary;
  bool down = false;
  double time = 0;  // seconds; tells a double click from two clicks however slow the frames are
};
struct Scrolled {
  float notches = 0;  // positive away from the user
};
struct KeyChanged {
  Key key = Key::none;
  bool down = false;
};
struct ModifiersChanged {
  Modifiers modifiers;
};
struct Typed {
  char32_t character = 0;
};
struct Dropped {
  std::vector<std::filesystem::path> paths;
};
struct DragHovered {
  bool files = false;  // whether files are now being dragged over the window
};
// The user asked the window to close, which it does only when the interface agrees.
struct CloseAsked {};
}  // namespace event

using Event =
    std::variant<event::PointerMoved, event::ButtonChanged, event::Scrolled, event::KeyChanged, event::ModifiersChanged,
                 event::Typed, event::Dropped, event::DragHovered, event::CloseAsked>;

// A frame sees input as one state, so a press and its release within one frame would cancel out.
// The queue hands each frame only as many events as that state can express and keeps the rest.
class EventQueue {
 public:
  void push(Event event) { events_.push_back(std::move(event)); }
  bool empty() const { return events_.empty(); }
  std::vector<Event> take_frame();

 private:
  std::deque<Event> events_;
};

}  // namespace qeb::gui
