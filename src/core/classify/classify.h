#pragma once

#include "base/progress.h"
#include "core/classify/class_model.h"
#include "core/grid/cell_index.h"

namespace qeb {

// The class of every point, in the ids of the model's template; none if cancelled. `colours` (0..1) and the segment
// `labels` have one entry per point; `intensities` likewise, or none at all. The power-line models detect the up
// axis; the others take +Z.
std::optional<Classes> classify_points(Positions points, std::span<const Vec3> colours,
                                       std::span<const uint32_t> labels, size_t seg_count,
                                       std::span<const float> intensities, ClassModel model, Progress& progress);

}  // namespace qeb
