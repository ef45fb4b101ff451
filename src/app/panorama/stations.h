#pragma once

// Panorama stations: the places where 360° photographs were taken.

#include <glm/mat3x3.hpp>

#include <string>
#include <variant>

#include "base/format.h"
#include "core/store/point.h"

namespace qeb {

// Counts the spherical images of the scene's E57 file.
struct E57Panorama {
  size_t index = 0;
};

using PanoImageSource = std::variant<fs::path, E57Panorama>;

// In data coordinates.
struct PanoramaStation {
  std::string name;
  PanoImageSource source;
  Mat3 rotation{1};  // From directions of the data to the photograph's frame.
  Vec3 position{};
  Vec3 marker{};         // The position, or the ground below it.
  bool on_cloud = true;  // Other stations are neither listed nor marked.
};

// `orientation` is the camera's, a quaternion as x, y, z, w of any length.
PanoramaStation make_station(std::string name, PanoImageSource source, DVec3 position, Vec4 orientation);

// These find the stations that have points around them and lower their markers. A mobile camera may be on any storey,
// so its marker goes to the nearest surface below; that of a tripod scan goes to the lowest point nearby.
void place_mobile_stations(std::span<PanoramaStation> stations, Points points);
void place_scan_stations(std::span<PanoramaStation> stations, Points points);

size_t count_on_cloud(std::span<const PanoramaStation> stations);

}  // namespace qeb
