#pragma once

// Where the panorama stations appear in the 3D view.

#include <span>
#include <vector>

#include "base/math.h"

namespace qeb {

struct App;

// In points of the window.
struct StationMarker {
  size_t station = 0;
  Vec2 centre{};
  float radius = 0;
  float reach = 0;  // A pointer this near is on it.
};

// Those in the viewport that the cloud does not hide. None inside a station, or while markers are switched off.
std::vector<StationMarker> visible_station_markers(const App& app);

// The nearest one within reach of the pointer; null if there is none.
const StationMarker* marker_at(std::span<const StationMarker> markers, Vec2 pointer);

}  // namespace qeb
