#include "app/review/review.h"

#include "app/app.h"
#include "app/review/picks.h"
#include "app/review/review_state.h"

namespace qeb {
namespace {

// A run of clicks is written to the points once, this long after the last.
constexpr double kApplyDelaySeconds = 0.4;

constexpr size_t kTilesPerPage = 12;
constexpr size_t kTilesPerExpandedPage = 36;

ReviewGrid new_grid(const App& app) {
  const SceneState& scene = app.scene;
  ReviewGrid grid(scene.derived.decomposition, effective_point_classes(scene), app.settings.taxonomy.catch_all_class());
  // A column of the file is somebody else's work, often in another vocabulary.
  if (scene.labels.class_labels) review_agreeing_components(grid);
  return grid;
}

void note_paint(App& app, ReviewGrid& grid, double now) {
  grid.painted_at = now;
  if (grid.hide_labelled && grid.isolate) recolour_points(app);
}

}  // namespace

std::string_view why_cannot_review(const App& app) {
  const SceneState& scene = app.scene;
  if (scene.review->review_open) return "The grid is already open.";
  if (scene.derived.decomposition || offered_grouping_sources(scene).size() > 1) return "";
  return "Nothing to review yet: decompose, segment, or classify first.";
}

void open_review_grid(App& app) {
  SceneState& scene = app.scene;
  if (!scene.derived.decomposition) {
    const auto sources = offered_grouping_sources(scene);
    return start_decompose_job(app, sources[std::min<size_t>(1, sources.size() - 1)]);
  }
  if (!scene.review->grid) scene.review->grid = new_grid(app);
  scene.review->review_open = true;
  scene.colouring.overlay = LabelOverlay::Primitives;
  recolour_points(app);
}

void close_review_grid(App& app) {
  apply_review_labels(app);
  app.scene.review->review_open = false;
  app.scene.review->gesture.reset();
  recolour_points(app);
}

void forget_components(SceneState& scene) {
  scene.derived.decomposition.reset();
  ReviewState& review = *scene.review;
  review.decomposition_stamp = 0;
  review.grid.reset();
  review.gesture.reset();
  review.tile_pictures.clear();
}

bool rebuild_review_grid(App& app) {
  auto& grid = app.scene.review->grid;
  if (!grid) return false;
  const ReviewGrid old = std::exchange(*grid, new_grid(app));
  grid->filter = old.filter;
  grid->hide_labelled = old.hide_labelled;
  grid->isolate = old.isolate;
  choose_active_class(app, old.active_class);
  return true;
}

void reread_review_grid(App& app) {
  apply_review_labels(app);
  if (!rebuild_review_grid(app)) return;
  ReviewGrid& grid = *app.scene.review->grid;
  review_agreeing_components(grid);
  app.messages.status("Refining from the classification on the cloud — {} components already agree with it.",
                      grid.reviewed_count());
  recolour_points(app);
}

void apply_review_labels(App& app) {
  auto& grid = app.scene.review->grid;
  if (!grid || !std::exchange(grid->painted_at, {})) return;
  Labels& labels = app.scene.labels;
  if (!std::exchange(labels.baseline_kept, true)) labels.classification_baseline = grid->point_classes_as_built;
  labels.set_classes(share(painted_point_classes(*grid)));
  recolour_points(app);
}

void apply_review_labels_when_due(App& app, double now) {
  const auto& grid = app.scene.review->grid;
  if (grid && grid->painted_at && now - *grid->painted_at > kApplyDelaySeconds) apply_review_labels(app);
}

std::vector<uint32_t> shown_components(const App& app) {
  const auto& grid = app.scene.review->grid;
  return grid ? shown_components(*grid, app.scene.labels.class_layers) : ComponentIds();
}

size_t review_page_size(const App& app) { return app.windows.review_expanded ? kTilesPerExpandedPage : kTilesPerPage; }

size_t review_page_count(const App& app) {
  return std::max<size_t>(div_ceil(shown_components(app).size(), review_page_size(app)), 1);
}

void step_review_page(App& app, int step) {
  const size_t pages = review_page_count(app);
  if (auto& grid = app.scene.review->grid) grid->page = (grid->page + pages + step) % pages;
}

void set_grid_filter(App& app, const GridFilter& filter) {
  auto& grid = app.scene.review->grid;
  if (!grid) return;
  grid->filter = filter;
  grid->page = 0;
  if (grid->isolate) recolour_points(app);
}

void set_hide_labelled(App& app, bool hide) {
  auto& grid = app.scene.review->grid;
  if (!grid) return;
  grid->hide_labelled = hide;
  grid->page = 0;
  recolour_points(app);
}

void set_isolate(App& app, bool isolate) {
  if (auto& grid = app.scene.review->grid) grid->isolate = isolate;
  recolour_points(app);
}

void choose_active_class(App& app, size_t class_id) {
  if (auto& grid = app.scene.review->grid)
    grid->active_class = std::min(class_id, app.settings.taxonomy.class_count() - 1);
}

void click_component(App& app, uint32_t id, double now) {
  auto& grid = app.scene.review->grid;
  if (!grid || id >= grid->size()) return;
  if (const auto locked = toggle_paint(*grid, id, app.scene.labels.class_layers)) {
    return app.messages.status("{} is locked - unlock it to paint", app.settings.taxonomy.class_name(*locked));
  }
  note_paint(app, *grid, now);
}

void paint_picked(App& app, double now) {
  auto& grid = app.scene.review->grid;
  if (!grid) return;
  const Taxonomy& taxonomy = app.settings.taxonomy;
  const auto [painted, locked] = paint_picked_components(*grid, app.scene.labels.class_layers);
  if (locked) app.messages.status("{} is locked - {} painted, the rest refused", taxonomy.class_name(*locked), painted);
  if (painted == 0) return;
  clear_picks(*grid);
  note_paint(app, *grid, now);
  app.messages.status("Painted {} components as {}.", painted, taxonomy.class_name(grid->active_class));
}

void keep_classification_baseline(App& app) {
  apply_review_labels(app);
  Labels& labels = app.scene.labels;
  labels.classification_baseline = labels.class_labels;
  labels.baseline_kept = true;
  if (auto& grid = app.scene.review->grid) grid->reviewed_in_baseline = grid->reviewed;
  app.messages.status("Kept the present classification as the baseline.");
}

void swap_classification_baseline(App& app) {
  apply_review_labels(app);
  Labels& labels = app.scene.labels;
  if (!labels.baseline_kept) return app.messages.status("There is no baseline yet.");
  labels.set_classes(std::exchange(labels.classification_baseline, labels.class_labels));
  if (auto& grid = app.scene.review->grid) {
    const std::vector<uint8_t> leaving = grid->reviewed;
    const std::vector<uint8_t> returning = grid->reviewed_in_baseline;
    rebuild_review_grid(app);
    if (!returning.empty()) grid->reviewed = returning;
    grid->reviewed_in_baseline = leaving;
  }
  recolour_points(app);
  app.messages.status("Swapped the classification and the baseline. Swap again to come back.");
}

}  // namespace qeb
