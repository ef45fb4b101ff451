#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/math.h"

namespace qeb {

struct Deviation;
struct SceneState;

// What a colour key shows: a ramp from `lo` to `hi`, or one block per category.
struct ColourLegend {
  struct Marker {
    float value;
    std::string label;
  };

  // A dataset that takes part in a comparison.
  struct Chip {
    std::string name;
    Rgb8 colour;
    std::string_view role;
  };

  std::string title;
  std::string subtitle;
  float lo = 0;
  float hi = 1;
  std::string_view unit;
  std::optional<Marker> marker;
  std::vector<Chip> chips;
  std::vector<float> categories;  // Empty for a ramp.
  std::set<uint32_t> hidden;
};

// The key to the current colouring of the 3D view, if it needs one.
std::optional<ColourLegend> view_legend(const SceneState& scene);

// The ramp of a comparison, without subtitle and chips.
ColourLegend deviation_legend(const Deviation& deviation);

}  // namespace qeb
