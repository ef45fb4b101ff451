#pragma once

#include "core/classify/class_model.h"
#include "core/classify/point_features.h"
#include "core/classify/random_forest.h"

namespace qeb {

// The labels of an aerial forest; any higher one counts as Other.
namespace aerial_label {
enum : uint8_t { Ground, Vegetation, Building, Other };
}

// The places of the values that an aerial forest tests.
enum class AerialValue {
  Linearity,
  LinearityWide,
  Planarity,
  PlanarityWide,
  Sphericity,
  Anisotropy,
  Omnivariance,
  Eigenentropy,
  CurvatureChange,
  Verticality,
  DirectionVerticality,
  DensityFine,
  DensityMid,
  DensityCoarse,
  DensityContrast,
  HeightRange,
  HeightAboveGround,
  VerticalityWide,
  // Of the representatives of its column (a plan cell half as wide as the ground cell of the survey's density) that
  // lie more than a metre below it, the share that stand more than half a metre above the lowest of the column; 0 when
  // none lie that far below.
  ShareBetween,
};

inline constexpr size_t kAerialValueCount = std::to_underlying(AerialValue::ShareBetween) + 1;

// The representatives of a cloud and their features, as the aerial model sees them.
struct AerialReps {
  RepGrid grid;                  // Without an index of its cells: `rep_of` gives the representative of each point.
  LargeVector<uint32_t> rep_of;  // By point of the cloud: its representative, or kNoIndex.
  std::vector<PointFeatures> features;
  std::vector<float> shares_between;  // By representative: `AerialValue::ShareBetween`.
};

AerialReps aerial_reps(Positions points, Vec3 up);

// The values of a representative that an aerial forest tests.
std::array<float, kAerialValueCount> aerial_values(const AerialReps& reps, size_t rep);

// The forest that ships with QEB, fitted on classified aerial surveys by scripts/fit_aerial_forest.py.
const RandomForest& aerial_forest();

// A class of the outdoor template for every point; without a forest that is Other. Vegetation is split by height at
// QEB_VEG_LOW_MAX and QEB_VEG_MED_MAX.
Classes classify_aerial(Positions points, Vec3 up, const RandomForest* forest);

}  // namespace qeb
