#include "app/app.h"
#include "app/review/picks.h"
#include "app/review/review.h"
#include "app/review/review_state.h"
#include "base/display.h"
#include "core/segment/segment_colour.h"
#include "gui/gui.h"
#include "ui/review/sections.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr float kRadius = 6;
constexpr float kCaptionHeight = 17;
constexpr gui::Font kCaptionFont{10.5f};

// Dots further away fade towards the background, which gives the picture its depth.
constexpr float kFurthestBrightness = 0.45f;

const TilePicture& cached_picture(ReviewState& review, uint32_t id) {
  const auto [entry, is_new] = review.tile_pictures.try_emplace(id);
  if (is_new) entry->second = picture_of_component(*review.grid->decomposition, id);
  return entry->second;
}

void paint_picture(const gui::Painter& painter, gui::Rect area, const TilePicture& picture, gui::Colour colour) {
  const Vec2 scales = area.size() / (picture.size + 2 * picture.dot_size);
  const float scale = std::min(scales.x, scales.y);
  const Vec2 corner = area.centre() - picture.size * scale / 2.0f;
  const Vec2 dot_size(std::clamp(0.8f * picture.dot_size * scale, 1.5f, 5.0f));
  for (const Vec3 dot : picture.dots) {
    const gui::Colour shade = theme::kDeepBackground.mixed(colour, glm::mix(kFurthestBrightness, 1.0f, dot.z));
    painter.fill_rect(gui::Rect::centred(corner + Vec2(dot) * scale, dot_size), shade);
  }
}

void paint_tick(const gui::Painter& painter, Vec2 centre) {
  painter.fill_circle(centre, 7, theme::kGreen);
  painter.polyline({centre + Vec2(-3.5f, 0), centre + Vec2(-1, 2.5f), centre + Vec2(3.5f, -2.5f)},
                   {1.6f, theme::kDeepBackground});
}

void paint_tile(App& app, const gui::Canvas& tile, uint32_t id) {
  ReviewState& review = *app.scene.review;
  const ReviewGrid& grid = *review.grid;
  const Taxonomy& taxonomy = app.settings.taxonomy;
  const gui::Colour class_colour = taxonomy.class_colour(grid.classes[id]);
  const gui::Rect inner = tile.rect.shrunk({6, 3});
  const gui::Rect caption{{inner.min.x, inner.max.y - kCaptionHeight}, inner.max};

  tile.painter.fill_rect(
      tile.rect, grid.picked.contains(id) ? theme::kDeepBackground.mixed(theme::kAccent, 0.2f) : theme::kDeepBackground,
      kRadius);
  paint_picture(tile.painter, {inner.min, caption.at(gui::anchor::kTopRight)}, cached_picture(review, id),
                grid.reviewed[id] ? class_colour : gui::Colour(segment_colour(id)));
  tile.painter.fill_circle(caption.at(gui::anchor::kLeft) + Vec2(4, 0), 4, class_colour);
  tile.painter.fitted_text(
      {caption.min + Vec2(12, 0), caption.max}, gui::anchor::kLeft,
      fmt::format("{} · {}", taxonomy.class_name(grid.classes[id]), shape_name(grid.component(id).kind)),
      grid.reviewed[id] ? theme::kText : theme::kMuted, kCaptionFont);
  if (grid.reviewed[id]) paint_tick(tile.painter, tile.rect.at(gui::anchor::kTopRight) + Vec2(-12, 12));

  gui::Stroke outline = theme::kBorderStroke;
  if (tile.hovered || grid.focused == id) outline = {1.5f, theme::kText};
  if (grid.picked.contains(id)) outline = {2, theme::kAccent};
  tile.painter.stroke_rect(tile.rect, outline, kRadius);
}

void click_tile(App& app, ReviewGrid& grid, uint32_t id, double now) {
  if (gui::modifiers().ctrl) return toggle_pick(grid, id);
  if (gui::modifiers().shift) return pick_range_to(grid, id, shown_components(app));
  clear_picks(grid);
  click_component(app, id, now);
}

}  // namespace

void review_grid_tiles(App& app, std::span<const uint32_t> ids, gui::Vec2 tile_size, double now) {
  ReviewGrid& grid = *app.scene.review->grid;
  if (ids.empty()) gui::drawing(tile_size);
  for (const uint32_t id : ids) {
    const PrimSuper& component = grid.component(id);
    const gui::Canvas tile = gui::canvas(fmt::format("Component {}", id), tile_size,
                                         fmt::format("{} — {} points. Click to label it; Ctrl or Shift selects.",
                                                     shape_name(component.kind), format_thousands(component.points)));
    if (tile.hovered) grid.hovered = id;
    if (tile.clicked) click_tile(app, grid, id, now);
    paint_tile(app, tile, id);
  }
}

}  // namespace qeb::ui
