#include <map>

#include "app/app.h"
#include "app/review/picks.h"
#include "app/review/review.h"
#include "app/review/review_state.h"
#include "app/review/selection.h"
#include "gui/gui.h"
#include "ui/review/sections.h"

namespace qeb::ui {
namespace {

using Filter = GridFilter::Kind;

// A segmentation has thousands of labels; the menu offers the commonest.
constexpr size_t kMaxMenuEntries = 30;

std::string filter_name(const App& app, GridFilter filter) {
  switch (filter.kind) {
    case Filter::All: return "All";
    case Filter::ToDo: return "To do";
    case Filter::Class: return std::string(app.settings.taxonomy.class_name(filter.value));
    case Filter::Shape: return std::string(shape_name(static_cast<PrimKind>(filter.value)));
    case Filter::SourceLabel: break;
  }
  return fmt::format("{} {}", grouping_source_name(app.scene, app.scene.review->grouping_source), filter.value);
}

void filter_entry(App& app, GridFilter filter, size_t count) {
  const bool present = app.scene.review->grid->filter == filter;
  if (gui::menu_item(fmt::format("{} ({})", filter_name(app, filter), count)).selected(present))
    set_grid_filter(app, filter);
}

// Lists the values that `value_of` gives the components, with their counts. It gives kNoIndex for none.
template <class ValueOf>
void filter_submenu(App& app, std::string_view title, Filter kind, ValueOf value_of) {
  const auto submenu = gui::submenu(title);
  if (!submenu) return;
  std::map<uint32_t, size_t> counts;
  for (const uint32_t id : app.scene.review->grid->order) {
    const uint32_t value = value_of(id);
    if (value != kNoIndex && (counts.size() < kMaxMenuEntries || counts.contains(value))) ++counts[value];
  }
  for (const auto& [value, count] : counts) filter_entry(app, {kind, value}, count);
}

void range_fields(std::string_view name, SelectRange& range, const gui::NumberFormat& format) {
  const double speed = (range.full_high - range.full_low) / 300;
  gui::drag_value(fmt::format("{} from", name), range.low, {speed, range.full_low, range.high, format}).width(84);
  gui::label("to").size(12).muted();
  gui::drag_value(fmt::format("{} to", name), range.high, {speed, range.low, range.full_high, format}).width(84);
}

// A check box, and beside it the fields that it enables.
void criterion_row(std::string_view caption, bool& enabled, const std::function<void()>& fields) {
  gui::checkbox(caption, enabled);
  const auto row = gui::row({.spacing = 6});
  const auto greyed = gui::disabled_if(!enabled);
  fields();
}

}  // namespace

void grid_filter_menu(App& app) {
  const ReviewGrid& grid = *app.scene.review->grid;
  if (auto menu = gui::menu_button(fmt::format("Refine: {}", filter_name(app, grid.filter)),
                                   "Show only some of the components.")) {
    filter_entry(app, {Filter::All}, grid.size());
    filter_entry(app, {Filter::ToDo}, grid.size() - grid.reviewed_count());
    gui::separator();
    filter_submenu(app, "By shape", Filter::Shape,
                   [&](uint32_t id) { return std::to_underlying(grid.component(id).kind); });
    if (grid.point_classes_as_built) {
      filter_submenu(app, "By class", Filter::Class, [&](uint32_t id) { return grid.classes_as_built[id]; });
    }
    if (app.scene.review->grouping_source != GroupingSource()) {
      filter_submenu(app, "By source label", Filter::SourceLabel, [&](uint32_t id) { return grid.source_labels[id]; });
    }
  }
  if (bool isolate = grid.isolate;
      gui::checkbox("isolate", isolate).tip("Hide in the 3D view what the grid does not show.")) {
    set_isolate(app, isolate);
  }
}

void review_selection_bar(App& app, double now) {
  ReviewState& review = *app.scene.review;
  ReviewGrid& grid = *review.grid;
  if (bool hide = grid.hide_labelled; gui::checkbox(fmt::format("hide labelled ({})", grid.reviewed_count()), hide)) {
    set_hide_labelled(app, hide);
  }
  if (gui::button("all").small().tip("Select everything that the grid shows (Ctrl+A).")) select_all_shown(app);
  if (gui::chip("by size & place", review.select_rows_open).small()) review.select_rows_open = !review.select_rows_open;
  const auto needs_picks = gui::disabled_if(grid.picked.size() == 0);
  if (gui::button("clear").small().tip("Let go of the selection (C).")) clear_picks(grid);
  if (gui::primary_button(fmt::format("paint {}", grid.picked.size()))
          .small()
          .tip("Give the selection the active class.")) {
    paint_picked(app, now);
  }
}

void select_filter_window(App& app, std::span<const uint32_t> shown) {
  ReviewGrid& grid = *app.scene.review->grid;
  SelectFilter& wanted = grid.select_filter;
  const gui::NumberFormat metres{.decimals = 2, .suffix = " m"};
  if (auto rows = gui::grid("criteria", {.spacing = {12, 4}})) {
    criterion_row("height band", wanted.by_height, [&] { range_fields("height", wanted.height, metres); });
    criterion_row("point count", wanted.by_points, [&] { range_fields("points", wanted.points, {.decimals = 0}); });
    criterion_row("ground patch", wanted.by_patch, [&] {
      range_fields("patch x", wanted.patch_x, metres);
      gui::label("×").muted();
      range_fields("patch y", wanted.patch_y, metres);
    });
  }
  if (gui::button(fmt::format("select {} matching", select_by_size_and_place(grid, shown).size())).small())
    select_matching(app);
}

}  // namespace qeb::ui
