#include "app/app.h"
#include "app/review/review.h"
#include "app/review/review_state.h"
#include "app/review/selection.h"
#include "base/display.h"
#include "gui/gui.h"
#include "ui/review/review_ui.h"
#include "ui/review/sections.h"

namespace qeb::ui {
namespace {

constexpr float kMinViewSide = 200;
constexpr size_t kColumns = 6;
constexpr float kTileGap = 8;
constexpr float kSectionGap = 4;
constexpr float kExpandedShareOfView = 0.82f;
constexpr float kToolBarRoom = 88;  // Above the panel, which its tiles shrink to leave free.

constexpr gui::Frame kPanel{.margin = {12, 8}, .fill = {19, 22, 28, 247}, .stroke = gui::theme::kBorderStroke};
constexpr gui::Frame kReopenFrame{.margin = {10, 7}, .fill = gui::theme::kBackground, .radius = 8};

void page_buttons(App& app, const ReviewGrid& grid) {
  if (gui::button("next >").small()) step_review_page(app, 1);
  gui::label(fmt::format("{} / {}", grid.page + 1, review_page_count(app))).size(12).muted();
  if (gui::button("< prev").small()) step_review_page(app, -1);
}

void review_grid_window(App& app, ReviewGrid& grid) {
  const auto row = gui::row({.spacing = 6});
  if (auto right = gui::right_aligned()) {
    if (gui::button("close").small().tip("Hide the grid. What you reviewed stays marked.")) close_review_grid(app);
    if (gui::button(app.windows.review_expanded ? "shrink" : "expand").small()) {
      app.windows.review_expanded = !app.windows.review_expanded;
      grid.page = 0;
    }
    page_buttons(app, grid);
  }
  gui::label("Review").strong();
  gui::label(fmt::format("{} / {} labelled", grid.reviewed_count(), format_thousands(grid.size()))).size(12).muted();
}

void baseline_buttons(App& app) {
  if (gui::button("re-read").small().tip("Start the tiles afresh from the classes that the points have now.")) {
    reread_review_grid(app);
  }
  if (gui::button("keep baseline").small().tip("Remember the present classification, to come back to.")) {
    keep_classification_baseline(app);
  }
  if (gui::button("↺ baseline")
          .small()
          .tip("Swap the classification with the baseline. Press again to swap back.")
          .enabled(app.scene.labels.baseline_kept, "No baseline yet: paint something, or keep one.")) {
    swap_classification_baseline(app);
  }
}

// Returns the source that was clicked, if it is another than the present one.
std::optional<GroupingSource> grouping_source_chips(const SceneState& scene) {
  const auto sources = offered_grouping_sources(scene);
  if (sources.size() < 2) return std::nullopt;
  std::optional<GroupingSource> chosen;
  gui::label("Components").size(12).muted();
  for (const GroupingSource source : sources) {
    const bool present = source == scene.review->grouping_source;
    if (gui::chip(grouping_source_name(scene, source), present).small() && !present) chosen = source;
  }
  gui::separator();
  return chosen;
}

Vec2 tile_size(gui::Rect view, float header_height, size_t rows, bool expanded) {
  const float width = (view.width() - 2 * kPanel.margin.x + kTileGap) / kColumns - kTileGap;
  const auto filling = [&](float panel_height) {
    return (panel_height - header_height) / static_cast<float>(rows) - kSectionGap;
  };
  const float fitting = filling(kExpandedShareOfView * view.height());
  const float least_expanded = std::clamp(filling(view.height() - kToolBarRoom), 40.0f, 60.0f);
  return {width, expanded ? std::clamp(fitting, least_expanded, 260.0f)
                          : std::clamp(fitting, 40.0f, std::clamp(0.78f * width, 40.0f, 150.0f))};
}

void tile_rows(App& app, std::span<const uint32_t> shown, float header_height, double now) {
  const size_t page_size = review_page_size(app);
  ReviewGrid& grid = *app.scene.review->grid;
  grid.page = std::min(grid.page, review_page_count(app) - 1);
  const Vec2 size = tile_size(gui::central_rect(), header_height, page_size / kColumns, app.windows.review_expanded);
  for (size_t first = grid.page * page_size, end = first + page_size; first < end; first += kColumns) {
    const auto rest = shown.subspan(std::min(first, shown.size()));
    const auto row = gui::row({.spacing = kTileGap, .height = size.y});
    review_grid_tiles(app, rest.first(std::min(kColumns, rest.size())), size, now);
  }
}

void open_panel(App& app, double now) {
  ReviewState& review = *app.scene.review;
  release_hidden_picks(app);
  const ComponentIds shown = shown_components(app);
  const gui::Rect view = gui::central_rect();
  const auto panel = gui::floating(
      "Review",
      {.frame = kPanel, .within = view, .anchor = gui::anchor::kBottom, .width = view.width() - 2 * kPanel.margin.x});
  const auto column = gui::column({.spacing = kSectionGap});

  std::optional<GroupingSource> regrouping;
  if (auto header = gui::column({.spacing = kSectionGap})) {
    review_grid_window(app, *review.grid);
    taxonomy_editor(app);
    if (auto row = gui::wrapping_row()) {
      regrouping = grouping_source_chips(app.scene);
      baseline_buttons(app);
    }
    class_layers_window(app);
    if (review.layers_open) class_layers_box(app);
    if (auto row = gui::wrapping_row({.spacing = 6})) {
      grid_filter_menu(app);
      gui::separator();
      review_selection_bar(app, now);
    }
    if (review.select_rows_open) select_filter_window(app, shown);
  }
  tile_rows(app, shown, gui::last_rect().height(), now);
  if (regrouping) regroup_components(app, *regrouping);
}

void reopen_button(App& app) {
  const auto& grid = app.scene.review->grid;
  const auto area = gui::floating(
      "Reopen review",
      {.frame = kReopenFrame, .within = gui::central_rect(), .anchor = gui::anchor::kBottomLeft, .offset = {12, -8}});
  if (gui::button(fmt::format("Review components  ({} / {} labelled)", grid ? grid->reviewed_count() : 0,
                              format_thousands(app.scene.derived.decomposition->supers.size())))
          .tip("Reopen the labelling grid, with everything you had already reviewed still marked. Also under "
               "Process.")) {
    open_review_grid(app);
  }
}

}  // namespace

gui::Rect review_panel(App& app, double now) {
  ReviewState& review = *app.scene.review;
  if (review.grid) review.grid->hovered.reset();
  const gui::Rect view = gui::central_rect();
  if (!app.scene.derived.decomposition || view.width() < kMinViewSide || view.height() < kMinViewSide) return view;
  if (!review.open_grid()) {
    reopen_button(app);
    return view;
  }
  open_panel(app, now);
  return {view.min, {view.max.x, std::max(gui::last_rect().min.y, view.min.y)}};
}

}  // namespace qeb::ui
