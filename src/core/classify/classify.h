#pragma once

#include "base/progress.h"
#include "core/classify/class_model.h"
#include "core/grid/cell_index.h"
#include "core/scene/up_axis.h"

namespace qeb {

// The class of every point, in the ids of the model's template; none if cancelled. `colours` (0..1) and the segment
// `labels` have one entry per point; `intensities` likewise, or none at all. The models that take the scene's up
// (`ClassModelInfo::takes_scene_up`) see the points in the display frame of `up`; the power-line models detect the
// up axis in the points as they are.
std::optional<Classes> classify_points(Positions points, std::span<const Vec3> colours,
                                       std::span<const uint32_t> labels, size_t seg_count,
                                       std::span<const float> intensities, ClassModel model, UpAxis up,
                                       Progress& progress);

}  // namespace qeb
