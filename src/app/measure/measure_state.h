#pragma once

#include "app/prefs/prefs.h"
#include "app/view/up_axis.h"
#include "core/measure/volume.h"
#include "os/large_vector.h"

namespace qeb {

// A measurement as the report lists it.
struct KeptMeasurement {
  std::string title;
  std::string value;
  MeasureMode mode;
};

// The last volume, with what it depends on besides the points and its base.
struct CachedVolume {
  std::vector<Vec3> polygon;
  UpAxis up_axis;
  VolumeResult result;
};

// What the measure tool holds beside the live picks.
struct MeasureState {
  std::vector<KeptMeasurement> kept_measurements;
  std::optional<CachedVolume> volume_cache;
  LargeVector<PackedPoint> volume_sample;  // Stands in for a cloud too large to integrate whole; empty until needed.

  // For when the primary points are moved or replaced.
  void forget_points() {
    volume_cache.reset();
    volume_sample = LargeVector<PackedPoint>();
  }
};

}  // namespace qeb
