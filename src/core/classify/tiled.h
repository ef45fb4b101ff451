#pragma once

// Segmentation and classification of a large cloud in full detail, a tile at a time. None means cancelled.

#include "core/classify/class_model.h"
#include "core/classify/tile_grid.h"
#include "core/scene/up_axis.h"
#include "core/segment/segment.h"

namespace qeb {

// Segments that continue across a border are joined through the halo. `largest_share` is a share of the points.
std::optional<Segmentation> segment_tiled(Points points, const Bounds& bounds, const SegParams& params,
                                          const TileSettings& settings, Progress& progress);

// `labels` has one entry per point; `intensities` likewise, or none at all. A model that takes the scene's up sees
// the points in the display frame of `up`, cut into tiles across its plan.
std::optional<Classes> classify_tiled(Points points, const Bounds& bounds, std::span<const uint32_t> labels,
                                      std::span<const float> intensities, ClassModel model, UpAxis up,
                                      const TileSettings& settings, Progress& progress);

}  // namespace qeb
