#pragma once

#include <memory>

#include "gui/dialogs.h"
#include "gui/events.h"
#include "gui/painter.h"

struct ImDrawData;

namespace qeb::gui {

// What the interface needs of the desktop. Tests script it.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual std::optional<std::filesystem::path> choose_file(const FileRequest& request) = 0;
  // The clock of `FrameInput::time`, read now.
  virtual double current_time() = 0;
  virtual std::string clipboard() = 0;
  virtual void set_clipboard(const std::string& text) = 0;
};

struct FrameInput {
  Vec2 size{0};  // points
  float pixels_per_point = 1;
  double time = 0;      // seconds
  float last_cost = 0;  // seconds
};

enum class Cursor { arrow, hand, text, resize_horizontal };

// A widget or a piece of text of the latest frame, by which tests find their way.
struct Item {
  std::string label;
  std::string value;  // what a slider, combo box or field shows
  std::string tip;
  std::string container;  // the panel, window or menu that holds it
  Rect rect;
  Rect clip;  // the part of its container that is in sight
  bool interactive = false;
  bool enabled = true;
  bool selected = false;
};

struct PlacedCallback {
  Rect rect;
  PaintCallback callback;
};

// What a frame leaves to draw and to do. Valid until the next frame.
struct FrameOutput {
  const ImDrawData* shapes = nullptr;
  std::vector<Image> images;   // by texture id; the first is the glyph atlas
  uint64_t atlas_version = 0;  // changes whenever the atlas gains glyphs
  std::vector<PlacedCallback> callbacks;
  std::vector<Item> items;
  double repaint_after = 0;    // seconds; infinite when only input needs a frame
  bool layout_settled = true;  // false while a size measured in this frame has yet to take effect
  Cursor cursor = Cursor::arrow;
  bool close_requested = false;
};

struct State;

// The interface of one window, without the window and without the GPU.
class Context {
 public:
  explicit Context(Platform& platform);
  ~Context();

  void push(Event event);
  bool has_queued_events() const;
  // Makes frames list their items.
  void record_items();
  // Keeps the widths of side panels and the open sections in this file from run to run. Call before the first frame.
  void keep_layout_in(const std::filesystem::path& file);

  // Runs `build`, within which the functions of gui/ may be called.
  const FrameOutput& run_frame(const FrameInput& input, const std::function<void()>& build);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace qeb::gui
