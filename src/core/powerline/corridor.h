#pragma once

// The power-line model. Every entry takes a segmented cloud (a label from `seg_count` on means no segment), writes
// ids of the Powerlines template, and gives none if cancelled.

#include "base/progress.h"
#include "core/classify/class_model.h"
#include "core/grid/rep_grid.h"

namespace qeb {

struct CorridorResult {
  RepGrid grid;
  Classes rep_classes;
};

// Classifies the representatives segment by segment, and takes `progress` to 0.72.
std::optional<CorridorResult> powerline_corridor_pass(Positions points, std::span<const uint32_t> labels,
                                                      size_t seg_count, Vec3 up, double cond_thresh,
                                                      Progress& progress);

std::optional<Classes> classify_powerlines(Positions points, std::span<const uint32_t> labels, size_t seg_count,
                                           Vec3 up, double cond_thresh, Progress& progress);

struct ClassifyResult {
  Classes classes;
  std::vector<uint32_t> instances;  // Per point, from 1; 0 for none.
  uint64_t instance_count = 0;
};

// Also numbers the connected trees, buildings, wires and poles.
std::optional<ClassifyResult> find_powerline_instances(Positions points, std::span<const uint32_t> labels,
                                                       size_t seg_count, Vec3 up, double cond_thresh,
                                                       Progress& progress);

}  // namespace qeb
