#include "core/segment/size_stats.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace qeb {

SegmentSizeStats segment_size_stats(std::span<const uint32_t> labels, uint64_t label_count) {
  std::vector<uint32_t> sizes(std::max<uint64_t>(label_count, 1));
  for (const uint32_t label : labels) {
    if (label < sizes.size()) ++sizes[label];
  }
  std::erase(sizes, 0);
  if (sizes.empty()) return {};
  std::ranges::sort(sizes);

  SegmentSizeStats stats{.used_labels = sizes.size(),
                         .largest = sizes.back(),
                         .median = sizes[sizes.size() / 2],
                         .mean_size = static_cast<float>(labels.size()) / static_cast<float>(sizes.size())};
  for (const uint32_t size : sizes) ++stats.bins[std::min<size_t>(std::bit_width(size) - 1, stats.bins.size() - 1)];
  return stats;
}

}  // namespace qeb
