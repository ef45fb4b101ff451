#include "gui/layout.h"

#include "gui/detail/control.h"
#include "gui/detail/interaction.h"
#include "gui/detail/surface.h"

namespace qeb::gui {
namespace {

constexpr float kScrollBarWidth = 10;
constexpr float kMinScrollThumb = 24;
// Room for the outlines of widgets at the edges of a scroll area.
constexpr float kScrollOverhang = 3;

struct ScrollMemory {
  float offset = 0;
  float content_height = 0;
};

Scope open_flow(Flow nested, Vec2 margin = Vec2(0), float width = 0) {
  push_flow(std::move(nested));
  return Scope([=] { close_flow(margin, width); });
}

Scope open_row(Flow::Kind kind, RowOptions options) {
  Flow nested = flow().nested(kind);
  nested.spacing = {options.spacing, 4};
  nested.min_line_height = options.height;
  return open_flow(std::move(nested));
}

void scroll_bar(Id id, Rect view, ScrollMemory& scroll) {
  const Rect track{{view.max.x - kScrollBarWidth + 2, view.min.y}, {view.max.x + 2, view.max.y}};
  const float hidden = scroll.content_height - view.height();
  const float thumb_height = std::max(view.height() * view.height() / scroll.content_height, kMinScrollThumb);
  const float travel = std::max(track.height() - thumb_height, 1.0f);
  const Rect thumb = Rect::placed(track.min + Vec2(0, travel * scroll.offset / hidden), {track.width(), thumb_height});

  const Response bar = interact(id, track);
  if (bar.held && state().gesture.began && !thumb.contains(*bar.pointer)) {
    scroll.offset = (bar.pointer->y - track.min.y - thumb_height / 2) / travel * hidden;
  }
  scroll.offset += bar.drag_delta.y / travel * hidden;
  const Colour colour = theme::kMuted.faded(bar.hovered || bar.held ? 0.7f : 0.3f);
  painter().fill_rect(thumb.shrunk({3, 0}), colour, 2);
}

// Inner areas close first, so they get the wheel before the ones around them.
void scroll_by_user(Id id, Rect view, ScrollMemory& scroll) {
  const float hidden = std::max(scroll.content_height - view.height(), 0.0f);
  const float before = scroll.offset;
  if (hidden > 0) {
    scroll_bar(id, view, scroll);
    if (pointer_in(view)) scroll.offset -= std::exchange(state().input.scroll, 0.0f);
  }
  scroll.offset = std::clamp(scroll.offset, 0.0f, hidden);
  if (scroll.offset != before) state().output.layout_settled = false;
}

}  // namespace

Scope row(RowOptions options) { return open_row(Flow::Kind::row, options); }

Scope wrapping_row(RowOptions options) { return open_row(Flow::Kind::wrapping_row, options); }

Scope right_aligned() {
  Flow nested = flow().nested(Flow::Kind::reversed_row);
  nested.spacing = flow().spacing;
  nested.min_line_height = std::max(flow().min_line_height, flow().line_height);
  push_flow(std::move(nested));
  return Scope([] {
    const Flow inner = pop_flow();
    Flow& outer = flow();
    outer.reserved_width += inner.cursor.x;
    outer.line_height = std::max(outer.line_height, inner.extent.y);
    outer.extent.y = std::max(outer.extent.y, outer.cursor.y + outer.line_height);
  });
}

Scope column(ColumnOptions options) {
  Flow nested = flow().nested(Flow::Kind::column, Vec2(0), options.width);
  nested.spacing.y = options.spacing;
  return open_flow(std::move(nested), Vec2(0), options.width);
}

Scope indented(float by) {
  Flow nested = flow().nested(Flow::Kind::column);
  nested.spacing = flow().spacing;
  nested.bounds.min.x += by;
  push_flow(std::move(nested));
  return Scope([by] {
    flow().bounds.min.x -= by;
    flow().extent.x += by;
    close_flow();
  });
}

Scope card(const Frame& frame, ColumnOptions options) {
  const bool stretches = options.width == 0 && flow().kind == Flow::Kind::column;
  const float right = flow().bounds.max.x;
  Flow nested = flow().nested(Flow::Kind::column, frame.margin, options.width);
  nested.spacing.y = options.spacing;
  push_flow(std::move(nested));
  return Scope([=, backing = Backing()] {
    Rect rect = close_flow(frame.margin, options.width);
    if (stretches) rect.max.x = std::max(rect.max.x, right);
    backing.paint([&](const Painter& behind) { behind.frame(rect, frame); });
    state().last_rect = rect;
  });
}

Scope grid(std::string_view name, GridOptions options) {
  const auto columns = static_cast<size_t>(std::max(options.columns, 1));
  auto& widths = remembered<std::vector<float>>(make_id("grid", name));
  widths.resize(columns);
  Flow nested = flow().nested(Flow::Kind::grid);
  nested.spacing = options.spacing;
  nested.min_line_height = options.row_height;
  nested.column_widths = widths;
  nested.cell_widths.resize(columns);
  push_flow(std::move(nested));
  return Scope([=, &widths, backing = Backing()] {
    remember_measure(widths, flow().cell_widths);
    std::vector<float> tops = flow().line_tops;
    const Rect rect = close_flow();
    backing.paint([&](const Painter& behind) {
      for (size_t line = 1; options.striped && line + 1 < tops.size(); line += 2) {
        const Rect stripe{{rect.min.x, rect.min.y + tops[line]},
                          {rect.max.x, rect.min.y + tops[line + 1] - options.spacing.y}};
        behind.fill_rect(stripe.expanded({3, options.spacing.y / 2}), theme::kFaintBackground, 3);
      }
    });
  });
}

Scope scroll_area(std::string_view name, float max_height) {
  const Id id = make_id("scroll", name);
  ScrollMemory& scroll = remembered<ScrollMemory>(id);
  Flow nested = flow().nested(Flow::Kind::column);
  nested.spacing = flow().spacing;
  const Rect room{nested.bounds.min,
                  nested.bounds.min + Vec2(nested.bounds.width(), std::min(max_height, nested.bounds.height()))};
  const float bar_width = scroll.content_height > room.height() ? kScrollBarWidth : 0;
  nested.bounds = Rect{room.min, room.max - Vec2(bar_width, 0)}.moved({0, -std::round(scroll.offset)});
  nested.limit -= bar_width;
  push_flow(std::move(nested));
  push_clip(room.expanded({kScrollOverhang + theme::kItemSpacing.x, bar_width > 0 ? 0 : kScrollOverhang}));

  return Scope([=, &scroll] {
    pop_clip();
    const Vec2 content = pop_flow().extent;
    remember_measure(scroll.content_height, content.y);
    const Vec2 size{room.width(), std::clamp(room.height(), 0.0f, content.y)};
    allocate_stretched(size, content.x + bar_width);
    scroll_by_user(id, Rect::placed(room.min, size), scroll);
  });
}

Scope section(std::string_view title, SectionOptions options) {
  constexpr float kChevronWidth = 20;
  constexpr Font kFont{theme::kBody.size, Face::strong};
  const Id id = make_id("section", title);
  std::optional<bool>& chosen = remembered<std::optional<bool>>(id, state().layout.section_open(id));
  const Rect rect =
      allocate_stretched({flow().stretch_width(), theme::kControlHeight}, kChevronWidth + text_size(title, kFont).x);
  const Response header = interact(id, rect);
  if (header.clicked) {
    chosen = !chosen.value_or(options.open_at_first);
    state().layout.set_section_open(id, *chosen);
  }
  if (options.force_open) chosen = true;
  const bool open = chosen.value_or(options.open_at_first);

  const Painter paint = painter();
  if (header.hovered) paint.fill_rect(rect, theme::kFaintBackground, theme::kControlRadius);
  paint_chevron(paint, rect.at(anchor::kLeft) + Vec2(9, 0), open ? kDownwards : kRightwards,
                header.hovered ? theme::kText : theme::kMuted);
  paint.fitted_text({rect.min + Vec2(kChevronWidth, 0), rect.max}, anchor::kLeft, title, theme::kText, kFont);
  record({.label = std::string(title), .rect = rect, .interactive = true, .selected = open});
  if (!open) return {};
  return nest(Scope([] { space(2); }), indented(5));
}

Scope disabled_if(bool disabled) {
  bool& enabled = state().surroundings.enabled;
  return Scope(replace(enabled, enabled && !disabled));
}

void space(float points) { (flow().horizontal() ? flow().cursor.x : flow().cursor.y) += points; }

void separator() {
  constexpr float kUprightHeight = 18;
  if (flow().horizontal()) return painter().fill_rect(allocate({1, kUprightHeight}), theme::kBorder);
  // Closely set lines, as in a menu, still need air around the rule.
  const float air = std::max(4 - flow().spacing.y, 0.0f);
  painter().fill_rect(allocate_stretched({flow().stretch_width(), 1 + 2 * air}, 0).shrunk({0, air}), theme::kBorder);
}

Vec2 available_size() { return {flow().stretch_width(), std::max(flow().bounds.max.y - flow().position().y, 0.0f)}; }

Rect last_rect() { return state().last_rect; }

}  // namespace qeb::gui
