#include "app/report/cloud_facts.h"

#include <fmt/ranges.h>

#include <numeric>

#include "app/export/cloud_export.h"
#include "app/review/review_grid.h"
#include "app/scene/scene_state.h"
#include "base/display.h"
#include "base/parallel.h"

namespace qeb {
namespace {

// A flat cloud fills no volume, and a wall covers no footprint: such a figure is left out rather than shown in
// billions.
std::string density_text(double count, DVec3 size) {
  constexpr double kLeastMeasure = 1e-6;
  const double volume = size.x * size.y * size.z, footprint = size.x * size.y;
  std::vector<std::string> figures;
  if (volume >= kLeastMeasure) figures.push_back(format_density(count / volume, 1) + " pts/m³");
  if (footprint >= kLeastMeasure) figures.push_back(format_density(count / footprint, 0) + " pts/m² of footprint");
  return figures.empty() ? "no area to count them over" : fmt::format("{}", fmt::join(figures, " · "));
}

void add_size_rows(TextPairs& rows, const SceneState& scene) {
  const auto count = static_cast<double>(scene.store->point_count);
  const DVec3 size = scene.store->bounds().size();
  const DVec3 origin = scene.scene_origin;

  rows.emplace_back("Points", format_thousands(scene.store->point_count));
  if (scene.analysis_subset_points) {
    rows.emplace_back("Working density", fmt::format("{} (a reduced copy; the full file is not in memory)",
                                                     format_thousands(*scene.analysis_subset_points)));
  }
  rows.emplace_back("Extent", fmt::format("{:.2f} × {:.2f} × {:.2f} m", size.x, size.y, size.z));
  rows.emplace_back("Origin", fmt::format("{:.3f}, {:.3f}, {:.3f}", origin.x, origin.y, origin.z));
  rows.emplace_back("Density", density_text(count, size));
}

struct ValueSummary {
  float min = kInfinity;
  float max = -kInfinity;
  double sum = 0;
  uint64_t count = 0;

  void add(const ValueSummary& other) {
    min = std::min(min, other.min);
    max = std::max(max, other.max);
    sum += other.sum;
    count += other.count;
  }
};

std::string describe_values(std::span<const float> values) {
  const auto partials = parallel_map_chunks(values.size(), kDefaultChunkSize, [&](Chunk chunk) {
    ValueSummary summary;
    for (const float value : values.subspan(chunk.begin, chunk.size())) {
      if (std::isfinite(value)) summary.add({value, value, value, 1});
    }
    return summary;
  });
  ValueSummary all;
  for (const ValueSummary& partial : partials) all.add(partial);
  if (all.count == 0) return "no finite values";
  return fmt::format("{:.3f} … {:.3f}, mean {:.3f}", all.min, all.max, all.sum / static_cast<double>(all.count));
}

void add_field_rows(TextPairs& rows, const PointStore& store) {
  if (store.attributes.empty()) rows.emplace_back("Scalar fields", "none");
  for (const AttributeColumn& column : store.attributes) {
    rows.emplace_back("Field · " + column.name, describe_values(column.values.slice()));
  }
}

void add_class_rows(TextPairs& rows, const SceneState& scene, const Taxonomy& taxonomy) {
  const std::vector<uint64_t>& counts = scene.labels.class_counts;
  std::vector<uint8_t> classes(std::min(counts.size(), taxonomy.class_count()));
  std::iota(classes.begin(), classes.end(), 0);
  std::ranges::stable_sort(classes, std::greater(), [&](uint8_t id) { return counts[id]; });

  const auto total = static_cast<double>(std::max<uint64_t>(scene.store->point_count, 1));
  for (const uint8_t id : classes) {
    if (counts[id] == 0) break;
    rows.emplace_back(
        fmt::format("Class · {}", taxonomy.class_name(id)),
        fmt::format("{} ({:.1f} %)", format_thousands(counts[id]), 100 * static_cast<double>(counts[id]) / total));
  }
}

void add_shape_rows(TextPairs& rows, const PrimDecomposition& decomposition) {
  constexpr float kNotableCoarsening = 2;
  struct Tally {
    uint64_t components = 0;
    uint64_t points = 0;
  };
  std::map<std::string_view, Tally> shapes;
  for (const PrimSuper& component : decomposition.supers) {
    Tally& tally = shapes[shape_name(component.kind)];
    ++tally.components;
    tally.points += component.points;
  }

  rows.emplace_back("Components", format_thousands(decomposition.supers.size()));
  for (const auto& [name, tally] : shapes) {
    rows.emplace_back(
        fmt::format("Shape · {}", name),
        fmt::format("{} components, {} points", format_thousands(tally.components), format_thousands(tally.points)));
  }
  std::string voxel = fmt::format("{:.3f} m", decomposition.cell);
  if (decomposition.coarsening > kNotableCoarsening) {
    voxel += fmt::format(" — {:.0f}× coarser than asked for", decomposition.coarsening);
  }
  rows.emplace_back("Working voxel", std::move(voxel));
}

}  // namespace

TextPairs cloud_facts(const SceneState& scene, const Taxonomy& taxonomy) {
  TextPairs rows{{"Source", scan_name(scene)}};
  add_size_rows(rows, scene);
  add_field_rows(rows, *scene.store);
  if (scene.labels.class_labels) add_class_rows(rows, scene, taxonomy);
  if (scene.derived.decomposition) add_shape_rows(rows, *scene.derived.decomposition);
  if (const auto& sizes = scene.labels.segment_sizes; sizes && scene.labels.segment_labels) {
    rows.emplace_back("Segments", fmt::format("{} (largest {})", format_thousands(sizes->used_labels),
                                              format_thousands(sizes->largest)));
  }
  return rows;
}

}  // namespace qeb
