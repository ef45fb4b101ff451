// Placing rectangles one after another.
#pragma once

#include <vector>

#include "gui/theme.h"

namespace qeb::gui {

struct Flow {
  enum class Kind { column, row, wrapping_row, reversed_row, grid };

  Kind kind = Kind::column;
  // Content starts at `bounds.min`, and what stretches ends at `bounds.max`. Text breaks at `limit`,
  // which lies further right in a container that is as wide as its content.
  Rect bounds;
  float limit = 0;
  Vec2 spacing = theme::kItemSpacing;
  float min_line_height = 0;
  std::vector<float> column_widths;  // grid: as measured in the last frame

  Vec2 cursor{0};  // from the corner of `bounds`; leftwards from its right edge in a reversed row
  float line_height = 0;
  Vec2 extent{0};            // what the content needs, without stretching
  float reserved_width = 0;  // row: taken by right-aligned widgets
  size_t cell = 0;
  std::vector<float> line_tops{0};  // grid
  std::vector<float> cell_widths;   // grid: as measured in this frame

  bool horizontal() const { return kind != Kind::column && kind != Kind::grid; }
  Vec2 position() const { return bounds.min + cursor; }
  // The width that a widget may stretch to, and the width at which its text must end.
  float stretch_width() const { return std::max(bounds.width() - cursor.x - reserved_width, 0.0f); }
  float text_width() const { return std::max(limit - position().x - reserved_width, 0.0f); }

  // Takes the next rectangle. A stretched widget says how little it could do with in `needed_width`.
  Rect place(Vec2 size, float needed_width);
  void break_line();
  // A flow that starts at the cursor, within `margin`.
  Flow nested(Kind nested_kind, Vec2 margin = Vec2(0), float width = 0) const;
};

// The innermost flow of this frame.
Flow& flow();
Rect allocate(Vec2 size);
Rect allocate_stretched(Vec2 size, float needed_width);

void push_flow(Flow nested);
Flow pop_flow();
// Ends the innermost flow and gives its content, and `margin` around it, a place in the outer one.
Rect close_flow(Vec2 margin = Vec2(0), float width = 0);

}  // namespace qeb::gui
