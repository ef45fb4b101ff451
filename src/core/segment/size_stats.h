#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qeb {

// How the points spread over the labels that have any.
struct SegmentSizeStats {
  std::array<uint32_t, 20> bins{};  // Labels by floor(log2(points)); the last bin takes all larger ones.
  uint64_t used_labels = 0;
  uint32_t largest = 0;
  uint32_t median = 0;
  float mean_size = 0;
};

// Labels at or above `label_count` are not counted.
SegmentSizeStats segment_size_stats(std::span<const uint32_t> labels, uint64_t label_count);

}  // namespace qeb
