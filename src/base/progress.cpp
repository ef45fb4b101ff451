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

float Progress::fraction() const {
  const uint64_t expected = total;
  return expected == 0 ? 0 : static_cast<float>(std::min(1.0, static_cast<double>(done) / expected));
}

}  // namespace qeb
