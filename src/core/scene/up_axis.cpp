#include "core/scene/up_axis.h"

#include "base/parallel.h"

namespace qeb {

std::vector<Vec3> to_display(UpAxis axis, std::span<const Vec3> positions) {
  return parallel_map(positions.size(), [&](size_t i) { return to_display(axis, positions[i]); });
}

}  // namespace qeb
