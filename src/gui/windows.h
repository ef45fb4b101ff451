// The parts of the main window, and what floats above them.
#pragma once

#include "gui/layout.h"

namespace qeb::gui {

enum class Side { left, right, top, bottom };

struct PanelOptions {
  Frame frame = theme::kPanelFrame;
  float width = 0;      // of a side panel, until the user drags its edge
  float min_size = 20;  // top and bottom panels are as high as their content
  bool separator = true;
};

// Takes a strip from one side of the room that earlier panels left, in the window or in a panel.
Scope panel(std::string_view name, Side side, PanelOptions options = {});
// What the panels left of the window, without margins.
Scope central_area();
// The central area as it was last laid out.
Rect central_rect();

struct FloatingOptions {
  Frame frame = theme::kToolBarFrame;
  std::optional<Rect> within;     // the whole window by default
  Vec2 anchor = anchor::kCentre;  // this point of the area lies on the same point of `within`
  Vec2 offset{0};
  float width = 0;          // of the content; 0 fits the content, up to the width of `within`
  bool foreground = false;  // above the tool windows instead of below them
  float opacity = 1;
};

// A frame without a title, as large as its content.
Scope floating(std::string_view name, const FloatingOptions& options = {});

struct WindowOptions {
  float width = 380;     // of the content
  float height = 0;      // 0 fits the content; a window with a height can be resized
  bool centred = false;  // stays in the middle and cannot be dragged
  bool aside = false;    // opens in a corner of the central area, for tools whose effect is watched there
};

// A window with a title bar, shown while `open`; its close button clears `open`.
Scope tool_window(std::string_view title, bool& open, WindowOptions options = {});

// A centred dialog that dims the window and takes all pointer input.
Scope modal(std::string_view name, float width);

}  // namespace qeb::gui
