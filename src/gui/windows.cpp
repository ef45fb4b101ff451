#include "gui/windows.h"

#include <glm/common.hpp>

#include "gui/detail/interaction.h"
#include "gui/detail/surface.h"

namespace qeb::gui {
namespace {

constexpr float kEdgeGrip = 3;
// What dragging a side panel leaves to the rest of the window.
constexpr float kMinRemainingWidth = 220;
constexpr float kWindowGap = 12;
constexpr Vec2 kMinWindowSize{260, 160};

struct WindowMemory {
  std::optional<Vec2> corner;  // none until the user has touched the window
  Vec2 size{0};
};

// Moves one side of `room` inwards by `size`, and returns the strip that it gave up.
Rect take_strip(Rect& room, Side side, float size) {
  Rect strip = room;
  switch (side) {
    case Side::left: room.min.x = strip.max.x = room.min.x + size; break;
    case Side::right: room.max.x = strip.min.x = room.max.x - size; break;
    case Side::top: room.min.y = strip.max.y = room.min.y + size; break;
    case Side::bottom: room.max.y = strip.min.y = room.max.y - size; break;
  }
  return strip;
}

Rect inner_edge(Rect strip, Side side) {
  constexpr Side kOpposite[] = {Side::right, Side::left, Side::bottom, Side::top};
  return take_strip(strip, kOpposite[static_cast<int>(side)], 1);
}

// Lets the user drag a side panel's edge. True while it is hovered or dragged.
// Whether the edge is in use; the user's widths are kept as the panel's layout.
bool drag_edge(std::string_view name, Id panel, Rect room, Side side, float min_width, float& width) {
  const float max_width = std::max(room.width() - kMinRemainingWidth, min_width);
  Rect rest = room;
  const Rect grip = inner_edge(take_strip(rest, side, std::min(width, max_width)), side).expanded({kEdgeGrip, 0});
  const Response edge = interact(make_id("edge", name), grip);
  record({.label = std::string(name) + " edge", .rect = grip, .interactive = true});
  if (edge.dragging) {
    width = std::round(side == Side::left ? edge.pointer->x - room.min.x : room.max.x - edge.pointer->x);
    width = std::clamp(width, min_width, max_width);
    state().layout.set_panel_width(panel, width);
  }
  width = std::clamp(width, min_width, max_width);
  if (edge.hovered || edge.held) state().output.cursor = Cursor::resize_horizontal;
  return edge.hovered || edge.held;
}

// A column that fills `rect` within `margin`. Closing it reports the height of its content.
Scope region(std::string_view name, Rect rect, Vec2 margin, std::function<void(float)> measured) {
  Surroundings inside = state().surroundings;
  inside.name = name;
  inside.id = make_id("region", name);
  push_clip(rect);
  push_flow({.bounds = rect.shrunk(margin), .limit = rect.max.x - margin.x});
  return Scope([=, measured = std::move(measured), restore = replace(state().surroundings, inside)] {
    measured(pop_flow().extent.y);
    pop_clip();
    restore();
    state().last_rect = rect;
  });
}

void paint_close_icon(const Painter& painter, Rect rect, Colour colour) {
  painter.line(rect.min, rect.max, {1.4f, colour});
  painter.line(rect.at(anchor::kBottomLeft), rect.at(anchor::kTopRight), {1.4f, colour});
}

// Returns the response of the bar itself, by which the window is dragged.
Response title_bar(std::string_view title, bool& open) {
  if (auto bar = row()) {
    if (auto right = right_aligned()) {
      if (icon_button("Close", paint_close_icon, {24, 24}, {7.5f, 7.5f})) open = false;
    }
    label(title).size(15).strong();
  }
  const Rect bar = Rect::placed(flow().bounds.min, {flow().bounds.width(), theme::kControlHeight});
  const Response response = interact(make_id("title", title), bar.expanded(theme::kWindowFrame.margin - Vec2(0, 2)));
  const Rect rule = allocate_stretched({flow().stretch_width(), 1}, 0);
  painter().fill_rect(rule.expanded({theme::kWindowFrame.margin.x, 0}), theme::kBorder);
  space(2);
  return response;
}

void resize_grip(Vec2 corner, Vec2& size) {
  const Response grip = interact(make_id("grip", ""), Rect::placed(corner, Vec2(16), anchor::kBottomRight));
  if (grip.dragging) remember_measure(size, glm::max(size + grip.drag_delta, kMinWindowSize));
  const Stroke stroke{1.2f, theme::kMuted.faded(grip.hovered || grip.held ? 1 : 0.5f)};
  for (const float reach : {8.0f, 12.0f}) painter().line(corner - Vec2(reach, 4), corner - Vec2(4, reach), stroke);
  record({.label = "Resize", .rect = grip.rect, .interactive = true});
}

}  // namespace

Scope panel(std::string_view name, Side side, PanelOptions options) {
  const bool upright = side == Side::left || side == Side::right;
  const Vec2 margin = options.frame.margin;
  const Id id = make_id("panel", name);
  const float first_size =
      upright ? state().layout.panel_width(id).value_or(options.width) : theme::kControlHeight + 2 * margin.y;
  float& size = remembered(id, first_size);
  const bool edge_active = upright && drag_edge(name, id, flow().bounds, side, options.min_size, size);
  const Rect strip = take_strip(flow().bounds, side, size);
  flow().limit = flow().bounds.max.x;

  painter().frame(strip, options.frame);
  if (options.separator) painter().fill_rect(inner_edge(strip, side), edge_active ? theme::kAccent : theme::kBorder);
  return region(name, strip, margin, [=, &size](float content_height) {
    if (!upright) remember_measure(size, std::max(std::ceil(content_height + 2 * margin.y), options.min_size));
  });
}

Scope central_area() {
  remember_measure(state().central, flow().bounds);
  return region("central area", state().central, Vec2(0), [](float) {});
}

Rect central_rect() { return state().central.empty() ? screen_rect() : state().central; }

Scope floating(std::string_view name, const FloatingOptions& options) {
  const Rect within = options.within.value_or(screen_rect());
  const auto anchored = [within, anchor = options.anchor, offset = options.offset](Vec2 size) {
    const Vec2 corner = Rect::placed(within.at(anchor) + offset, size, anchor).min;
    return glm::max(glm::min(corner, screen_rect().max - size), Vec2(0));
  };
  return sheet(make_id("floating", name), name,
               {.layer = options.foreground ? Layer::foreground : Layer::overlay,
                .frame = options.frame,
                .width = options.width,
                .max_width = within.width() - 2 * theme::kItemSpacing.x,
                .opacity = options.opacity,
                .position = anchored});
}

Scope tool_window(std::string_view title, bool& open, WindowOptions options) {
  if (!open) return {};
  const Vec2 margin = theme::kWindowFrame.margin;
  WindowMemory& memory = remembered(make_id("window", title), WindowMemory{.size = {options.width, options.height}});
  const Vec2 max_size = glm::max(screen_rect().size() - 2.0f * (margin + kWindowGap), Vec2(1));
  const bool resizable = options.height > 0;
  const Vec2 size = glm::min(resizable ? memory.size : Vec2(options.width, max_size.y), max_size);

  // Until it is touched a window stays where it opened; from then on its title bar stays put as it grows.
  const auto placed = [&memory, aside = options.aside](Vec2 outer) {
    const Vec2 opened_at = aside ? central_rect().at(anchor::kTopRight) + Vec2(-outer.x - kWindowGap, kWindowGap)
                                 : screen_rect().centre() - outer / 2.0f;
    return kept_on_screen(memory.corner.value_or(opened_at), outer);
  };
  Scope window = sheet(make_id("sheet", title), title,
                       {.layer = Layer::windows, .frame = theme::kWindowFrame, .width = size.x, .position = placed});
  const Vec2 corner = flow().bounds.min - margin;
  flow().bounds.max.y = flow().bounds.min.y + size.y;
  const Response bar = title_bar(title, open);
  if (!options.centred && (bar.dragging || (state().gesture.began && pointer_on_this_surface()))) {
    remember_measure(memory.corner, std::optional(corner + bar.drag_delta));
  }
  if (resizable) {
    flow().extent.y = size.y;
    memory.size = size;
    resize_grip(corner + size + 2.0f * margin, memory.size);
  }
  return nest(std::move(window), scroll_area(title));
}

Scope modal(std::string_view name, float width) {
  constexpr Colour kBackdrop = theme::kBlack.with_alpha(100);
  begin_surface(make_id("backdrop", name), Layer::backdrop, screen_rect());
  painter().fill_rect(screen_rect(), kBackdrop);
  end_surface();

  Frame frame = theme::kWindowFrame;
  frame.margin = {20, 18};
  const auto centred = [](Vec2 size) { return screen_rect().centre() - size / 2.0f; };
  return sheet(make_id("modal", name), name,
               {.layer = Layer::modal, .frame = frame, .width = width, .position = centred});
}

}  // namespace qeb::gui
