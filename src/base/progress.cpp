#include "base/progress.h"

#include <algorithm>

namespace qeb {

std::string_view stage_name(LoadStage stage) {
  switch (stage) {
    case LoadStage::Indexing: return "Indexing";
    case LoadStage::Previewing: return "Previewing";
    case LoadStage::Sorting: return "Sorting";
    case LoadStage::Merging: return "Merging";
    case LoadStage::WritingIndex: return "Writing index";
    default: return "Loading";
  }
}

void Progress::advance_to(uint64_t units) {
  uint64_t seen = done;
  while (seen < units && !done.compare_exchange_weak(seen, units)) {
  }
}

void Progress::begin_remainder() {
  const float reached = fraction();
  // Cleared first, so that a watcher who sees the new share sees no count of the old stretch beside it.
  total = 0;
  done = 0;
  earlier_share = reached;
}

float Progress::fraction() const {
  const float earlier = earlier_share;
  const uint64_t expected = total;
  const double stretch = expected == 0 ? 0 : std::min(1.0, static_cast<double>(done) / expected);
  // A watcher reads the three apart, and a count that starts again may meet the total of the one before.
  const auto reached = static_cast<float>(earlier + (1 - earlier) * stretch);
  float shown = shown_share;
  while (shown < reached && !shown_share.compare_exchange_weak(shown, reached)) {
  }
  return std::max(shown, reached);
}

}  // namespace qeb
