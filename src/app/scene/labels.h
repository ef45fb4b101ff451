#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/classify/class_model.h"
#include "core/segment/size_stats.h"

namespace qeb {

// One value per point of the primary dataset, in its order. Never changed in place: jobs and colour functions share it.
template <class T>
using PerPoint = std::shared_ptr<const std::vector<T>>;

template <class T>
PerPoint<T> share(std::vector<T> values) {
  return std::make_shared<const std::vector<T>>(std::move(values));
}

// Which classes are drawn and which may be painted.
struct ClassLayerState {
  std::vector<uint8_t> shown;   // By class id; classes beyond it are shown.
  std::vector<uint8_t> locked;  // By class id; classes beyond it are unlocked.
  std::optional<uint8_t> solo;

  bool is_hidden(uint8_t id) const { return id < shown.size() && !shown[id]; }
  bool is_locked(uint8_t id) const { return id < locked.size() && locked[id]; }

  // A solo class overrides the hidden ones.
  bool is_drawn(uint8_t id) const { return solo ? id == *solo : !is_hidden(id); }
  bool draws_all() const;

  void set_hidden(uint8_t id, bool hidden);
  void set_locked(uint8_t id, bool is_locked);
};

struct Labels {
  PerPoint<uint32_t> segment_labels;
  uint64_t seg_count = 0;
  std::optional<SegmentSizeStats> segment_sizes;
  bool segmentation_degenerate = false;  // One segment holds most of the cloud.
  bool labels_are_tiled = false;

  PerPoint<uint8_t> class_labels;
  ClassModel class_kind = ClassModel::Indoor;  // The model that made them.
  std::vector<uint64_t> class_counts;          // Points per class id, up to the highest in use.
  ClassLayerState class_layers;
  PerPoint<uint8_t> classification_baseline;  // The classes as they were before the user began to label.
  bool baseline_kept = false;                 // A baseline may be of a cloud that had no classes.

  PerPoint<uint32_t> instance_labels;  // 0 for points of no instance.

  bool any() const { return segment_labels || class_labels || instance_labels; }

  // What the window calls the number of segments. Ids below `seg_count` may hold no points.
  uint64_t segments_holding_points() const { return segment_sizes ? segment_sizes->used_labels : 0; }

  // These keep the statistics in step with the labels.
  void set_segments(PerPoint<uint32_t> labels, uint64_t count);
  void set_classes(PerPoint<uint8_t> labels);
};

}  // namespace qeb
