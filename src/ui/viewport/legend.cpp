#include "ui/viewport/legend.h"

#include "app/app.h"
#include "base/text.h"
#include "core/colour/palette.h"
#include "gui/gui.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr float kCardWidth = 236;
constexpr float kTallestCard = 120;
constexpr Vec2 kCardOffset{-24, -22};
constexpr gui::Frame kCard{.margin = {10, 8},
                           .fill = {19, 22, 27, 240},
                           .stroke = theme::kBorderStroke,
                           .radius = 10,
                           .shadow = {{0, 4}, 16, theme::kBlack.with_alpha(110)}};

constexpr float kBarHeight = 12;
constexpr float kLabelRowHeight = 13;
constexpr gui::Font kValueFont{10};
constexpr gui::Font kMarkerFont{9.5f};

constexpr std::string_view kRampTip =
    "Blue is the low end of the range, red the high end. Values beyond the ends are clamped, so a handful of outliers "
    "can't flatten everything else into one colour.";
constexpr std::string_view kBlocksTip =
    "One block per value, in the colour the scene paints it. Click a block to hide that value; click it again to bring "
    "it back.";

// One of `count` equal parts of `rect`, from the left.
gui::Rect slice_of(gui::Rect rect, size_t index, size_t count) {
  const float share = 1 / static_cast<float>(count);
  return {rect.at({static_cast<float>(index) * share, 0}), rect.at({static_cast<float>(index + 1) * share, 1})};
}

// Writes text in `row` with its `pivot` share at `x`, moved inwards if it would pass either end.
void text_within(const gui::Painter& painter, gui::Rect row, float x, float pivot, std::string_view text,
                 gui::Colour colour = theme::kMuted, gui::Font font = kValueFont) {
  const float width = gui::text_size(text, font).x;
  const float left = std::max(std::min(x - pivot * width, row.max.x - width), row.min.x);
  painter.text({left, row.centre().y}, gui::anchor::kLeft, text, colour, font);
}

void paint_ramp(const gui::Canvas& bar) {
  constexpr size_t kSegments = 4;  // The ramp is linear between its five stops.
  for (size_t i = 0; i < kSegments; ++i) {
    const auto stop = [](size_t index) { return colour_ramp(static_cast<float>(index) / kSegments); };
    bar.painter.fill_gradient(slice_of(bar.rect, i, kSegments), stop(i), stop(i + 1));
  }
}

std::optional<float> category_blocks(const ColourLegend& legend, const gui::Canvas& bar) {
  std::optional<float> clicked;
  for (size_t i = 0; i < legend.categories.size(); ++i) {
    const gui::Rect cell = slice_of(bar.rect, i, legend.categories.size());
    const gui::Rect block{cell.min, cell.max - Vec2(cell.width() > 6 ? 1 : 0, 0)};
    const uint32_t category = category_of(legend.categories[i]);
    const gui::Colour colour = category_palette(category);
    const bool hidden = legend.hidden.contains(category);
    bar.painter.fill_rect(block, hidden ? theme::kDeepBackground : colour);
    if (hidden) bar.painter.stroke_rect(block, {1, colour.with_alpha(140)});

    if (!bar.pointer || !cell.contains(*bar.pointer)) continue;
    bar.painter.stroke_rect(block, {1.5f, theme::kText});
    if (bar.clicked) clicked = legend.categories[i];
  }
  return clicked;
}

void paint_marker(const ColourLegend& legend, gui::Rect bar) {
  const float share = (legend.marker->value - legend.lo) / (legend.hi - legend.lo);
  if (!(share >= 0 && share <= 1)) return;
  const float x = bar.at({share, 0}).x;
  gui::painter().line({x, bar.min.y - 2}, {x, bar.max.y + 2}, {1, theme::kWhite});
  text_within(gui::painter(), bar, x + 3, 0, legend.marker->label, theme::kWhite, kMarkerFont);
}

bool labels_fit_their_blocks(const ColourLegend& legend, float width) {
  return std::ranges::all_of(legend.categories, [&](float value) {
    return gui::text_size(shortest_decimal(value), kValueFont).x + 4 <=
           width / static_cast<float>(legend.categories.size());
  });
}

void value_labels(const ColourLegend& legend, float width) {
  const gui::Canvas row = gui::drawing({width, kLabelRowHeight});
  const auto label = [&](float x, std::string_view text) { text_within(row.painter, row.rect, x, 0.5f, trim(text)); };
  if (legend.categories.empty()) {
    label(row.rect.min.x, fmt::format("{:.3f}", legend.lo));
    label(row.rect.centre().x, fmt::format("{:.3f}", (legend.lo + legend.hi) / 2));
    label(row.rect.max.x, fmt::format("{:.3f} {}", legend.hi, legend.unit));
  } else if (labels_fit_their_blocks(legend, width)) {
    for (size_t i = 0; i < legend.categories.size(); ++i) {
      label(slice_of(row.rect, i, legend.categories.size()).centre().x, shortest_decimal(legend.categories[i]));
    }
  } else {
    label(row.rect.min.x, shortest_decimal(legend.lo));
    label(row.rect.max.x, shortest_decimal(legend.hi));
  }
}

void dataset_chip(const ColourLegend::Chip& chip) {
  const auto row = gui::row({.spacing = 6, .height = 14});
  const gui::Canvas dot = gui::drawing({8, 8});
  dot.painter.fill_circle(dot.rect.centre(), 4, chip.colour);
  if (auto right = gui::right_aligned()) gui::label(chip.role).size(10).muted();
  gui::label(chip.name).size(10.5f);
}

// The part of `view` in whose corner the card does not meet the bars; all of it if there is no room above them.
gui::Rect clear_of(gui::Rect bars, gui::Rect view) {
  const float card_left = view.max.x + kCardOffset.x - kCardWidth - 2 * kCard.margin.x;
  const bool in_the_way = bars.max.x > card_left;
  const bool room_above = bars.min.y + kCardOffset.y - kTallestCard > view.min.y;
  return in_the_way && room_above ? gui::Rect{view.min, {view.max.x, bars.min.y}} : view;
}

}  // namespace

std::optional<float> colour_legend_ui(const ColourLegend& legend, float width) {
  const auto column = gui::column({.width = width, .spacing = 4});
  gui::label(legend.title).size(11.5f);

  const bool is_ramp = legend.categories.empty();
  const gui::Canvas bar = gui::canvas("Colour key", {width, kBarHeight}, is_ramp ? kRampTip : kBlocksTip);
  if (is_ramp) paint_ramp(bar);
  gui::painter().stroke_rect(bar.rect.expanded(1), theme::kBorderStroke);
  const std::optional<float> clicked = category_blocks(legend, bar);
  if (legend.marker) paint_marker(legend, bar.rect);
  value_labels(legend, width);

  for (const ColourLegend::Chip& chip : legend.chips) dataset_chip(chip);
  if (!legend.subtitle.empty()) gui::label(legend.subtitle).size(10.5f).muted();
  return clicked;
}

void view_legend_card(App& app, gui::Rect view, gui::Rect tool_bars) {
  const auto legend = view_legend(app.scene);
  if (!legend) return;
  const auto card = gui::floating("Legend", {.frame = kCard,
                                             .within = clear_of(tool_bars, view),
                                             .anchor = gui::anchor::kBottomRight,
                                             .offset = kCardOffset,
                                             .width = kCardWidth});
  if (const auto value = colour_legend_ui(*legend, kCardWidth)) toggle_field_value(app, *value);
}

}  // namespace qeb::ui
