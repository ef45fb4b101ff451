#include "app/review/selection.h"

#include "app/app.h"
#include "app/review/picks.h"
#include "app/review/review.h"
#include "app/review/review_state.h"
#include "app/view/picking.h"
#include "base/display.h"

namespace qeb {
namespace {

// A closed outline for many even-odd tests. Its edges are filed by horizontal band, so a test meets only a few.
class Lasso {
 public:
  explicit Lasso(std::span<const Vec2> outline) {
    const auto [top, bottom] = std::ranges::minmax(outline, {}, [](Vec2 point) { return point.y; });
    top_ = top.y;
    bands_per_point_ = kBands / std::max(bottom.y - top.y, 1.0f);
    for (size_t i = 0; i < outline.size(); ++i) {
      const auto [upper, lower] =
          std::ranges::minmax(outline[i], outline[(i + 1) % outline.size()], {}, [](Vec2 point) { return point.y; });
      for (size_t band = band_of(upper.y); band <= band_of(lower.y); ++band) bands_[band].push_back({upper, lower});
    }
  }

  bool contains(Vec2 point) const {
    bool inside = false;
    for (const auto& [upper, lower] : bands_[band_of(point.y)]) {
      if (point.y < upper.y || point.y >= lower.y) continue;
      inside ^= (point.x - upper.x) * (lower.y - upper.y) < (lower.x - upper.x) * (point.y - upper.y);
    }
    return inside;
  }

 private:
  static constexpr size_t kBands = 128;

  size_t band_of(float y) const { return std::min(saturate_cast<size_t>((y - top_) * bands_per_point_), kBands - 1); }

  float top_;
  float bands_per_point_;
  std::array<std::vector<std::pair<Vec2, Vec2>>, kBands> bands_;
};

template <class Contains>
size_t pick_on_screen(App& app, bool toggle, Contains contains) {
  auto& grid = app.scene.review->grid;
  if (!grid) return 0;
  const ScreenProjection screen(app);
  for (const uint32_t id : shown_components(app)) {
    const auto centre = screen.project(grid->component(id).centroid);
    if (centre && contains(*centre)) grid->picked.set(id, !(toggle && grid->picked.contains(id)));
  }
  app.messages.status("{} components selected, of what the grid is showing.", grid->picked.size());
  return grid->picked.size();
}

std::optional<uint32_t> component_under(const App& app, Vec2 pointer) {
  const auto& grid = app.scene.review->grid;
  const auto point = grid ? pick_point_at_cursor(app, pointer) : std::nullopt;
  return point ? component_at(*grid->decomposition, *point) : std::nullopt;
}

// False if the grid does not show the component.
bool turn_to_page_of(App& app, uint32_t id) {
  const ComponentIds shown = shown_components(app);
  const auto found = std::ranges::find(shown, id);
  if (found != shown.end()) app.scene.review->grid->page = (found - shown.begin()) / review_page_size(app);
  return found != shown.end();
}

}  // namespace

void select_all_shown(App& app) {
  if (auto& grid = app.scene.review->grid) {
    app.messages.status("{} components selected.", pick_exactly(*grid, shown_components(app)));
  }
}

void select_matching(App& app) {
  auto& grid = app.scene.review->grid;
  if (!grid) return;
  const size_t before = grid->picked.size();
  pick_components(*grid, select_by_size_and_place(*grid, shown_components(app)));
  app.messages.status("{} components selected ({} added).", grid->picked.size(), grid->picked.size() - before);
}

void clear_selection(App& app) {
  auto& grid = app.scene.review->grid;
  const size_t let_go = grid ? clear_picks(*grid) : 0;
  if (let_go == 0) return app.messages.status("Nothing was selected.");
  app.messages.status("Selection cleared ({} let go).", let_go);
}

void release_hidden_picks(App& app) {
  auto& grid = app.scene.review->grid;
  const size_t dropped = grid ? drop_hidden_picks(*grid, shown_components(app)) : 0;
  if (dropped == 0) return;
  app.messages.status("{} component{} left the selection because {} no longer on screen.", dropped,
                      dropped == 1 ? "" : "s", dropped == 1 ? "it is" : "they are");
}

size_t box_pick_components(App& app, Vec2 corner, Vec2 opposite, bool toggle) {
  return pick_on_screen(app, toggle, [low = glm::min(corner, opposite), high = glm::max(corner, opposite)](Vec2 point) {
    return point.x >= low.x && point.x < high.x && point.y >= low.y && point.y < high.y;
  });
}

size_t lasso_pick_components(App& app, std::span<const Vec2> outline, bool toggle) {
  if (outline.size() < 3) return pick_on_screen(app, toggle, [](Vec2) { return false; });
  const Lasso lasso(outline);
  return pick_on_screen(app, toggle, [&](Vec2 point) { return lasso.contains(point); });
}

void pick_component_at(App& app, Vec2 pointer, bool range) {
  const auto id = component_under(app, pointer);
  if (!id || !turn_to_page_of(app, *id)) return;
  ReviewGrid& grid = *app.scene.review->grid;
  range ? pick_range_to(grid, *id, shown_components(app)) : toggle_pick(grid, *id);
  app.messages.status("{} components selected.", grid.picked.size());
}

void focus_component_at(App& app, Vec2 pointer) {
  constexpr float kSmallestShareOfScene = 0.01f;
  constexpr float kMargin = 1.6f;
  const auto id = component_under(app, pointer);
  if (!id) return;
  ReviewGrid& grid = *app.scene.review->grid;
  const PrimSuper& component = grid.component(*id);
  const float smallest = kSmallestShareOfScene * app.scene.view_sphere.radius;
  frame_scene(app,
              {component.centroid, kMargin * sphere_around({component.bbox_min, component.bbox_max}, smallest).radius});
  grid.focused = id;
  turn_to_page_of(app, *id);
  app.messages.status("{} — {} points. 1-9 to label it, Enter to apply.", shape_name(component.kind),
                      format_thousands(component.points));
}

bool can_step_back_selection(const App& app) {
  const ReviewState& review = *app.scene.review;
  return review.review_open &&
         (review.gesture || (review.grid && review.grid->picked.size() > 0) || app.scene.labels.class_layers.solo);
}

void step_back_selection(App& app) {
  ReviewState& review = *app.scene.review;
  if (const auto gesture = std::exchange(review.gesture, {})) {
    return app.messages.status("{} cancelled.", gesture->kind == SelectionGesture::Kind::Lasso ? "Lasso" : "Box");
  }
  if (review.grid && review.grid->picked.size() > 0) return clear_selection(app);
  if (const auto solo = std::exchange(app.scene.labels.class_layers.solo, {})) {
    app.messages.status("Showing every class again (was solo on {}).", app.settings.taxonomy.class_name(*solo));
    recolour_points(app);
  }
}

}  // namespace qeb
