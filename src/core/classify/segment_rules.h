#pragma once

// The two models that give whole segments a class by their orientation, size and height in the scene.

#include "core/classify/class_model.h"
#include "core/segment/features.h"

namespace qeb {

// Floor, Ceiling, Wall, Table or Clutter for every point, from a fine segmentation of its own.
Classes classify_indoor(Positions points, std::span<const Vec3> colours, Vec3 up);
Classes indoor_rules(std::span<const SegmentFeatures> features);

// The legacy power-line model, which tells only Ground from Other. One class for every label.
Classes classify_ground_segments(Positions points, std::span<const Vec3> colours, std::span<const uint32_t> labels,
                                 size_t seg_count, Vec3 up);
Classes classify_segments_by_rules(std::span<const SegmentFeatures> features);

}  // namespace qeb
