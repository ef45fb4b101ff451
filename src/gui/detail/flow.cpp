#include "gui/detail/flow.h"

#include "gui/detail/state.h"

namespace qeb::gui {

Rect Flow::place(Vec2 size, float needed_width) {
  if (kind == Kind::wrapping_row && cursor.x > 0 && size.x > text_width()) break_line();
  line_height = std::max({line_height, min_line_height, size.y});
  Vec2 corner = position() + Vec2(0, std::floor((line_height - size.y) / 2));
  if (kind == Kind::reversed_row) corner.x = bounds.max.x - cursor.x - size.x;
  extent = {std::max(extent.x, cursor.x + needed_width), std::max(extent.y, cursor.y + line_height)};

  if (kind == Kind::grid) {
    cell_widths[cell] = std::max(cell_widths[cell], needed_width);
    cursor.x += std::max(column_widths[cell], cell_widths[cell]) + spacing.x;
    cell = (cell + 1) % cell_widths.size();
  } else {
    cursor.x += size.x + spacing.x;
  }
  if (!horizontal() && cell == 0) break_line();
  return Rect::placed(corner, size);
}

void Flow::break_line() {
  cursor = {0, cursor.y + line_height + spacing.y};
  line_height = 0;
  if (kind == Kind::grid) line_tops.push_back(cursor.y);
}

Flow Flow::nested(Kind nested_kind, Vec2 margin, float width) const {
  Flow inner{.kind = nested_kind,
             .bounds = Rect{position(), {position().x + stretch_width(), bounds.max.y}}.shrunk(margin),
             .limit = position().x + text_width() - margin.x};
  if (width > 0) inner.limit = inner.bounds.max.x = inner.bounds.min.x + width;
  return inner;
}

Flow& flow() { return state().flows.back(); }

Rect allocate(Vec2 size) { return allocate_stretched(size, size.x); }

Rect allocate_stretched(Vec2 size, float needed_width) { return state().last_rect = flow().place(size, needed_width); }

void push_flow(Flow nested) { state().flows.push_back(std::move(nested)); }

Flow pop_flow() {
  Flow finished = std::move(flow());
  state().flows.pop_back();
  return finished;
}

Rect close_flow(Vec2 margin, float width) {
  const Flow inner = pop_flow();
  const Vec2 size = Vec2(width > 0 ? width : inner.extent.x + inner.reserved_width, inner.extent.y) + 2.0f * margin;
  flow().place(size, size.x);
  return state().last_rect = Rect::placed(inner.bounds.min - margin, size);
}

}  // namespace qeb::gui
