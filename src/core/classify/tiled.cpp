#include "core/classify/tiled.h"

#include "base/parallel.h"
#include "core/classify/classify.h"
#include "core/grid/index_lists.h"
#include "core/grid/union_find.h"

namespace qeb {
namespace {

constexpr uint64_t kClassifiedRepsPerTile = 1'500'000;

// Gives the segments of a tile ids of their own and joins them to those that its halo already has.
void stitch_tile(const TilePoints& tile, const Segmentation& local, UnionFind& ids, std::span<uint32_t> labels) {
  const uint32_t first_id = ids.parent.size();
  for (uint32_t id = first_id; id < first_id + local.count; ++id) ids.parent.push_back(id);
  ids.size.resize(ids.parent.size());
  for (size_t k = 0; k < tile.indices.size(); ++k) {
    uint32_t& label = labels[tile.indices[k]];
    const uint32_t id = first_id + local.labels[k];
    if (k < tile.core_count) {
      label = id;
    } else if (label != kNoIndex) {
      ids.union_sets(id, label);
    }
  }
}

template <class T>
std::vector<T> values_in_tile(const TilePoints& tile, std::span<const T> values) {
  if (values.empty()) return {};
  return parallel_map(tile.indices.size(), [&](size_t k) { return at(values, tile.indices[k]); });
}

// Renumbers labels of any size from 0 in the order of their first use, and returns how many there are.
size_t make_dense(std::vector<uint32_t>& labels) {
  const CellPartition distinct = partition_by_key(labels.size(), [&](size_t k) { return CellKey(labels[k], 0, 0); });
  std::ranges::copy(distinct.cell_of, labels.begin());
  return distinct.cells.size();
}

}  // namespace

std::optional<Segmentation> segment_tiled(Points points, const Bounds& bounds, const SegParams& params,
                                          const TileSettings& settings, Progress& progress) {
  std::vector<uint32_t> labels(points.size(), kNoIndex);
  UnionFind ids = union_find_new(0);
  const bool completed = for_each_tile(
      points, bounds, UpAxis::Z, params.target_reps, settings, progress,
      [&](const TilePoints& tile) { stitch_tile(tile, segment_with_retry(tile.positions, {}, params), ids, labels); });
  if (!completed) return std::nullopt;

  const SetNumbers segments = number_sets(ids);
  parallel_for(labels.size(), [&](size_t i) { labels[i] = at_or(segments.set_of, labels[i], 0); });
  const size_t count = std::max<size_t>(segments.count, 1);
  const float largest_share = largest_label_share(labels, count);
  progress.set_fraction(1);
  return Segmentation{std::move(labels), count, largest_share};
}

std::optional<Classes> classify_tiled(Points points, const Bounds& bounds, std::span<const uint32_t> labels,
                                      std::span<const float> intensities, ClassModel model, UpAxis up,
                                      const TileSettings& settings, Progress& progress) {
  Classes classes(points.size(), template_info(model_info(model).class_template).catch_all);
  const auto classify_tile = [&](const TilePoints& tile) {
    std::vector<uint32_t> local_labels = values_in_tile(tile, labels);
    const size_t local_count = make_dense(local_labels);
    const std::vector grey(tile.positions.size(), Vec3(0.5f));
    Progress unwatched;
    // The positions of a tile are in the display frame already.
    const auto local = classify_points(tile.positions, grey, local_labels, local_count,
                                       values_in_tile(tile, intensities), model, UpAxis::Z, unwatched)
                           .value();
    for (size_t k = 0; k < tile.core_count; ++k) classes[tile.indices[k]] = at(local, k);
  };
  // The power-line models find their own up in the points as they are.
  const UpAxis plan = model_info(model).takes_scene_up ? up : UpAxis::Z;
  if (!for_each_tile(points, bounds, plan, kClassifiedRepsPerTile, settings, progress, classify_tile)) {
    return std::nullopt;
  }
  progress.set_fraction(1);
  return classes;
}

}  // namespace qeb
