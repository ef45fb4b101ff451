#include "app/scene/labels.h"

#include <algorithm>

namespace qeb {
namespace {

void set_flag(std::vector<uint8_t>& flags, uint8_t id, bool value, bool others) {
  if (id >= flags.size()) flags.resize(id + 1, others);
  flags[id] = value;
}

std::vector<uint64_t> count_points_per_class(std::span<const uint8_t> labels) {
  std::vector<uint64_t> counts(256);
  for (const uint8_t label : labels) ++counts[label];
  while (!counts.empty() && counts.back() == 0) counts.pop_back();
  return counts;
}

}  // namespace

bool ClassLayerState::draws_all() const { return !solo && std::ranges::count(shown, 0) == 0; }

void ClassLayerState::set_hidden(uint8_t id, bool hidden) { set_flag(shown, id, !hidden, true); }

void ClassLayerState::set_locked(uint8_t id, bool is_locked) { set_flag(locked, id, is_locked, false); }

void Labels::set_segments(PerPoint<uint32_t> labels, uint64_t count) {
  segment_labels = std::move(labels);
  seg_count = count;
  segment_sizes = segment_labels ? std::optional(segment_size_stats(*segment_labels, count)) : std::nullopt;
}

void Labels::set_classes(PerPoint<uint8_t> labels) {
  class_labels = std::move(labels);
  class_counts = class_labels ? count_points_per_class(*class_labels) : std::vector<uint64_t>();
}

}  // namespace qeb
