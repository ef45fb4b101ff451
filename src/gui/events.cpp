#include "gui/events.h"

#include <map>

namespace qeb::gui {
namespace {

// Admits events to a frame until one would hide an earlier one, or be taken out of order with it.
class FrameGate {
 public:
  bool operator()(const event::PointerMoved&) { return admit(!button_changed_, moved_); }
  bool operator()(const event::Scrolled&) { return true; }
  bool operator()(const event::Dropped&) { return admit(!dropped_, dropped_); }
  bool operator()(const event::DragHovered&) { return true; }
  bool operator()(const event::CloseAsked&) { return true; }
  bool operator()(const event::Typed&) { return admit(!button_changed_ && !editing_key_pressed_, typed_); }

  bool operator()(const event::ModifiersChanged&) { return !button_changed_ && !key_pressed_ && !typed_ && !dropped_; }

  bool operator()(const event::ButtonChanged& change) {
    const bool hides_end_of_drag = moved_ && !change.down;
    return admit(!button_changed_ && !key_pressed_ && !typed_ && !hides_end_of_drag, button_changed_);
  }

  bool operator()(const event::KeyChanged& change) {
    if (keys_.emplace(change.key, change.down).first->second != change.down) return false;
    if (!change.down) return true;
    if (button_changed_) return false;
    const bool edits = change.key < Key::space;
    if (edits && !admit(!typed_, editing_key_pressed_)) return false;
    return admit(true, key_pressed_);
  }

 private:
  static bool admit(bool allowed, bool& seen) {
    seen |= allowed;
    return allowed;
  }

  std::map<Key, bool> keys_;
  bool moved_ = false;
  bool button_changed_ = false;
  bool key_pressed_ = false;
  bool editing_key_pressed_ = false;
  bool typed_ = false;
  bool dropped_ = false;
};

}  // namespace

std::vector<Event> EventQueue::take_frame() {
  std::vector<Event> taken;
  FrameGate gate;
  while (!events_.empty() && std::visit(gate, events_.front())) {
    taken.push_back(std::move(events_.front()));
    events_.pop_front();
  }
  return taken;
}

}  // namespace qeb::gui
