#pragma once

#include "core/classify/point_features.h"
#include "core/streetscape/settings.h"

namespace qeb {

// The intensity of every representative. Without usable intensities the values are neutral.
struct RepIntensities {
  std::vector<float> raw;
  std::vector<float> rank;  // The share of the representatives that are darker; neutrally 0.5.
  float median = 0;
  float scale = 1;  // The full range of the scanner: 8, 12 or 16 bits, or what the data reach.
  bool usable = false;
};

// Intensities that are not finite are passed over.
RepIntensities aggregate_intensity(Positions points, std::span<const float> intensities, const RepGrid& reps,
                                   IntensityMode mode);

// The heights above ground of the representatives in every upright column, ascending.
struct ColumnIndex {
  CellIndex cells;
  std::vector<uint32_t> offsets;  // By cell: where its heights start.
  std::vector<float> heights;
  float cell;
  UpFrame frame;
};

ColumnIndex build_column_index(Positions reps, std::span<const PointFeatures> features, Vec3 up, float cell);
std::span<const float> column_at(const ColumnIndex& index, Vec3 position);
size_t column_count_between(const ColumnIndex& index, Vec3 position, float low, float high);

// All that the stages of the street model know of a scene.
struct StreetModel {
  RepGrid reps;
  std::vector<PointFeatures> features;  // With heights above the street's terrain.
  RepIntensities intensity;
  ColumnIndex column_index_05;  // Columns of 0.5, 0.3 and 0.8 m.
  ColumnIndex column_index_03;
  ColumnIndex column_index_08;
  VoxelGrid near_grid;
  VoxelGrid wide_grid;
  float height_low = 0;   // The 1st percentile of the heights,
  float height_span = 1;  // and from there to the 99th.
  UpFrame frame;
};

StreetModel street_ground_and_features(Positions points, std::span<const float> intensities, Vec3 up,
                                       const StreetSettings& settings);

}  // namespace qeb
