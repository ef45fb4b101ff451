#include "app/review/picks.h"
#include "app/review/review.h"
#include "app/review/review_state.h"
#include "app/review/selection.h"
#include "app/review/vocabulary.h"
#include "app/self_test/arms.h"
#include "base/function_ref.h"

namespace qeb::chaos {
namespace {

#ifdef QEB_SANITIZED
constexpr double kSelectionBudgetMs = kInfinity;
#else
constexpr double kSelectionBudgetMs = 5;
#endif

constexpr Vec2 kViewSize{1600, 900};

// The open grid, if its components are those of the scene's decomposition.
ReviewGrid* current_grid(Turn& turn) {
  ReviewGrid* grid = turn.scene.review->open_grid();
  const auto& decomposition = turn.scene.derived.decomposition;
  return grid && decomposition && grid->size() == decomposition->supers.size() ? grid : nullptr;
}

// The same, if there is a component to choose.
ReviewGrid* current_grid_with_components(Turn& turn) {
  ReviewGrid* grid = current_grid(turn);
  return grid && grid->size() > 0 ? grid : nullptr;
}

bool picks_are_among(const ReviewGrid& grid, ComponentIds allowed) {
  std::ranges::sort(allowed);
  return std::ranges::includes(allowed, grid.picked.ids());
}

void check_clicks(Turn& turn, ReviewGrid& grid) {
  const uint32_t id = turn.below(grid.size());
  const uint8_t prior = grid.classes[id] = grid.classes_as_built[id];
  grid.reviewed[id] = false;

  click_component(turn.app, id, turn.now);
  require_equal(grid.classes[id], grid.active_class, "a click must paint the active brush");
  require(grid.reviewed[id], "and mark the component reviewed");

  click_component(turn.app, id, turn.now);
  require_equal(grid.classes[id], prior, "clicking the same class again must put it back to its prior");
  require(!grid.reviewed[id], "and leave it not-yet-reviewed");

  click_component(turn.app, id, turn.now);
  require_equal(grid.classes[id], grid.active_class, "a third click must paint the brush again");
  QEB_CHECK(grid.reviewed[id]);
}

// Returns how many components the mask shows.
size_t check_mask(const ReviewGrid& grid, std::string_view complaint_if_absent) {
  const auto mask = grid_component_mask(grid);
  require(mask.has_value(), "{}", complaint_if_absent);
  const ComponentIds refined = refined_components(grid);
  const size_t shown = mask->size() - std::ranges::count(*mask, 0);
  require_equal(shown, refined.size(), "the mask and the grid must agree on what is visible");
  for (const uint32_t id : refined) require(at(*mask, id), "a shown component was masked out");
  return shown;
}

void check_masks(Turn& turn, ReviewGrid& grid) {
  grid.isolate = true;
  grid.filter = {GridFilter::Kind::Shape, std::to_underlying(grid.component(0).kind)};
  check_mask(grid, "a filter with isolate on must produce a visibility mask");

  grid.filter = {};
  grid.hide_labelled = true;
  grid.reviewed[turn.below(grid.size())] = true;
  const size_t shown = check_mask(grid, "hide-labelled with isolate on must produce a mask even with no refine filter");
  require(shown < grid.size(), "a reviewed component must be hidden from the view");

  grid.hide_labelled = false;
  grid.isolate = false;
  require(!grid_component_mask(grid), "isolate off must hide nothing");
  // Holds by construction: the refined components are some of the grid's.
  require(refined_components(grid).size() <= grid.size(), "the grid stays filtered independently of the view");
  set_isolate(turn.app, true);
}

// `pick(toggle)` draws the box or the lasso and returns the number of picks. The next layout restores the viewport.
void check_gesture(Turn& turn, ReviewGrid& grid, std::string_view name, std::string_view timed_name,
                   FunctionRef<size_t(bool)> pick) {
  turn.app.view.viewport_min = {0, 0};
  turn.app.view.viewport_size = kViewSize;
  const ComponentIds refined = refined_components(grid);

  std::array<double, 3> times_ms{};
  for (double& ms : times_ms) {
    clear_picks(grid);
    const auto start = std::chrono::steady_clock::now();
    const size_t picked = pick(false);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // This and the check of the picks below hold by construction: a gesture picks among the shown components alone,
    // which are refined ones, into a cleared selection.
    require(picked <= refined.size(), "a {} took {} components while the grid showed {}", name, picked, refined.size());
  }
  require(std::ranges::min(times_ms) < kSelectionBudgetMs, "a {} over {} components took {:.1f}/{:.1f}/{:.1f} ms",
          timed_name, refined.size(), times_ms[0], times_ms[1], times_ms[2]);
  require(picks_are_among(grid, refined), "a {} picked a component the grid is not showing", name);

  const size_t left = pick(true);
  require(left == 0, "toggling the same {} left {} components picked", name, left);
}

void check_select_all_and_none(Turn& turn, ReviewGrid& grid) {
  const size_t on_screen = refined_components(grid).size();
  const size_t taken = pick_exactly(grid, shown_components(turn.app));
  require(taken == on_screen, "select-all took {} of the {} components on screen", taken, on_screen);

  const size_t let_go = clear_picks(grid);
  require(let_go == taken, "deselect reported {} of {} let go", let_go, taken);
  require(grid.picked.ids().empty(), "a deselect left components picked");
  require(!grid.anchor, "a deselect left the anchor behind");
}

std::vector<Vec2> star_outline() {
  constexpr int kCorners = 64;
  constexpr Vec2 kRadii{752, 423};
  std::vector<Vec2> outline;
  for (int i = 0; i < kCorners; ++i) {
    const float angle = 2 * kPi * static_cast<float>(i) / kCorners;
    outline.push_back(kViewSize / 2.0f + (i % 2 == 0 ? 1 : 0.86f) * kRadii * Vec2(std::cos(angle), std::sin(angle)));
  }
  return outline;
}

void check_picks_follow_hiding(Turn& turn, ReviewGrid& grid) {
  const uint8_t class_id = turn.below(turn.app.settings.taxonomy.class_count());
  turn.coin() ? toggle_class_solo(turn.app, class_id) : set_class_hidden(turn.app, class_id, true);

  const ComponentIds shown = shown_components(turn.app);
  const size_t dropped = drop_hidden_picks(grid, shown);
  require(picks_are_among(grid, shown),
          "a selection survived the hiding of what it pointed at ({} dropped, {} left, {} shown)", dropped,
          grid.picked.size(), shown.size());
  require(!grid.anchor || std::ranges::count(shown, *grid.anchor) > 0,
          "the shift-click anchor was left on a hidden tile");

  if (shown.size() > 1) {
    grid.anchor = shown.front();
    pick_range_to(grid, shown.back(), shown);
    require(picks_are_among(grid, shown), "a shift-range reached past the screen");
  }
  clear_picks(grid);
  show_all_classes(turn.app);
}

}  // namespace

void click_components(Turn& turn) {
  const ReviewGrid* grid = current_grid_with_components(turn);
  for (int i = 0; grid && i < 4; ++i) click_component(turn.app, turn.below(grid->size()), turn.now);
}

void apply_paints(Turn& turn) {
  if (!turn.scene.review->open_grid()) return;
  apply_review_labels(turn.app);
  if (!turn.coin()) close_review_grid(turn.app);
}

void check_clicks_and_mask(Turn& turn) {
  ReviewGrid* grid = current_grid_with_components(turn);
  if (!grid) return;
  check_clicks(turn, *grid);
  check_masks(turn, *grid);
  turn.checks_passed();
}

void check_box_selection(Turn& turn) {
  ReviewGrid* grid = current_grid(turn);
  if (!grid) return;
  check_gesture(turn, *grid, "box", "box select",
                [&](bool toggle) { return box_pick_components(turn.app, {0, 0}, kViewSize, toggle); });
  clear_picks(*grid);
  const size_t picked = box_pick_components(turn.app, Vec2(-500), Vec2(-500), false);
  require(picked == 0, "an empty box selected {} components", picked);
  check_select_all_and_none(turn, *grid);
  turn.checks_passed();
}

void check_lasso_selection(Turn& turn) {
  ReviewGrid* grid = current_grid(turn);
  if (!grid) return;
  const std::vector<Vec2> star = star_outline();
  check_gesture(turn, *grid, "lasso", "lasso",
                [&](bool toggle) { return lasso_pick_components(turn.app, star, toggle); });
  clear_picks(*grid);
  const size_t picked = lasso_pick_components(turn.app, std::span(star).first(2), false);
  require(picked == 0, "a lasso with no area selected {} components", picked);
  clear_picks(*grid);
  turn.checks_passed();
}

void check_selection_under_hiding(Turn& turn) {
  ReviewGrid* grid = turn.scene.review->open_grid();
  if (!grid) return;
  if (pick_exactly(*grid, shown_components(turn.app)) > 0) check_picks_follow_hiding(turn, *grid);
  turn.checks_passed();
}

void check_grouping_sources(Turn& turn) {
  const SceneState& scene = turn.scene;
  if (!scene.store || scene.point_count() == 0) return;
  const std::vector<GroupingSource> sources = offered_grouping_sources(scene);
  require(std::ranges::count(sources, GroupingSource{}) > 0,
          "primitives needs nothing but points and must always be offered");

  for (const GroupingSource source : sources) {
    const std::string name = grouping_source_name(scene, source);
    require(!name.empty(), "a source chip with no name");
    if (const auto labels = source_point_labels(scene, source)) {
      require(labels->size() == scene.point_count(), "source {} produced {} ids for {} points", name, labels->size(),
              scene.point_count());
    } else {
      require(source == GroupingSource{}, "source {} was offered but produced no grouping", name);
    }
  }
  turn.checks_passed();
}

}  // namespace qeb::chaos
