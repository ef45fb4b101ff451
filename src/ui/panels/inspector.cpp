#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/app.h"
#include "base/display.h"
#include "gui/gui.h"
#include "ui/panels/panels.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr float kMaxChartWidth = 220;

gui::Canvas chart(float height) { return gui::drawing({std::min(gui::available_size().x, kMaxChartWidth), height}); }

void info_grid_row(std::string_view label, std::string_view value) {
  gui::note(label);
  gui::label(value).size(11.5f).monospace();
}

// A flat cloud, such as a scan of one floor, fills no volume, so its points are counted over its largest face.
std::string density_text(uint64_t count, DVec3 size) {
  constexpr double kLeastMeasure = 1e-9;
  const auto points = static_cast<double>(count);
  const double volume = size.x * size.y * size.z;
  std::array extents = {size.x, size.y, size.z};
  std::ranges::sort(extents, std::greater());
  if (const double face = extents[0] * extents[1]; volume < kLeastMeasure && face >= kLeastMeasure) {
    return format_density(points / face, 0) + " pts/m²";
  }
  return format_density(points / std::max(volume, kLeastMeasure), 0) + " pts/m³";
}

void dataset_stats_grid(const SceneItem& item) {
  const DVec3 size = item.bounds().empty() ? DVec3(0) : DVec3(item.bounds().size());
  const gui::Scope grid = gui::grid("statistics", {.spacing = {10, 4}, .row_height = 0});
  info_grid_row("Elements", format_thousands(item.element_count));
  info_grid_row("Size", fmt::format("{:.1f} × {:.1f} × {:.1f} m", size.x, size.y, size.z));
  info_grid_row("Density", density_text(item.element_count, size));
  info_grid_row("Origin", fmt::format("{:.1f}, {:.1f}, {:.1f}", item.origin.x, item.origin.y, item.origin.z));
}

void segment_histogram(const SegmentSizeStats& stats) {
  const gui::Scope block = gui::column({.spacing = 4});
  gui::space(4);
  gui::note(fmt::format("Segments {} · largest {} · median {} · mean {:.0f} pts", format_thousands(stats.used_labels),
                        format_thousands(stats.largest), format_thousands(stats.median), stats.mean_size));
  const gui::Canvas area = chart(34);
  area.painter.fill_rect(area.rect, theme::kFaintBackground.with_alpha(128), 4);
  const gui::Rect plot = area.rect.shrunk({0, 2});
  const float fullest = std::max(std::ranges::max(stats.bins), 1u);
  const float bin_width = 1.0f / static_cast<float>(stats.bins.size());
  float left = 0;
  for (const float count : stats.bins) {
    const gui::Rect bar{plot.at({left, 1 - std::sqrt(count / fullest)}), plot.at({left + bin_width, 1})};
    area.painter.fill_rect(bar.shrunk({1, 0}), theme::kAccent.with_alpha(217), 2);
    left += bin_width;
  }
  gui::note("segment size distribution (log₂ bins)").size(10);
}

void class_bars(std::span<const uint64_t> counts, const Taxonomy& taxonomy) {
  const gui::Scope block = gui::column({.spacing = 3});
  gui::space(4);
  const auto total = static_cast<double>(std::reduce(counts.begin(), counts.end()));
  for (size_t id = 0; id < std::min(counts.size(), taxonomy.class_count()); ++id) {
    if (counts[id] == 0) continue;
    const double share = static_cast<double>(counts[id]) / total;
    const gui::Canvas bar = chart(15);
    bar.painter.fill_rect(bar.rect, theme::kFaintBackground, 3);
    bar.painter.fill_rect(bar.rect.left_part(static_cast<float>(share)),
                          gui::Colour(taxonomy.class_colour(id)).with_alpha(150), 3);
    bar.painter.clipped(bar.rect).text(bar.rect.at(gui::anchor::kLeft) + Vec2(4, 0), gui::anchor::kLeft,
                                       fmt::format("{}  {:.1f}%", taxonomy.class_name(id), 100 * share), theme::kText,
                                       {10.5f});
  }
}

}  // namespace

void inspector_ui(const App& app) {
  const SceneState& scene = app.scene;
  const SceneItem* item = scene.selected_layer ? scene.find_item(*scene.selected_layer) : nullptr;
  if (!item) return;
  gui::separator();
  gui::label("Inspector").strong();
  dataset_stats_grid(*item);
  if (scene.labels.segment_sizes) segment_histogram(*scene.labels.segment_sizes);
  if (scene.labels.class_labels) class_bars(scene.labels.class_counts, app.settings.taxonomy);
}

}  // namespace qeb::ui
