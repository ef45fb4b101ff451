#pragma once

// Interiors sampled as a terrestrial laser scanner samples them: from one station, profile by profile at fixed angular
// steps, each ray stopping at the nearest surface. Unlike an even grid, such a scan is dense near the station and
// sparse far from it, leaves shadows behind what stands in the room, and lays rings on the floor and the ceiling that
// lie much further apart at range than the points along them.

#include <span>
#include <vector>

#include "base/math.h"
#include "core/class_share.h"
#include "support/support.h"

namespace qeb::test {

// What a point truly lies on, numbered as in the truth files of indoor scans.
enum class Surface : uint8_t { Other = 0, Floor = 1, Ceiling = 2, Wall = 3 };

// A solid box in the room, seen from outside; its faces are all of one surface.
struct Solid {
  Bounds box;
  Surface surface = Surface::Other;
};

// A box seen from inside, whose bottom is the floor, top the ceiling and sides the walls, and what stands in it.
struct Interior {
  Bounds shell;
  std::vector<Solid> solids;
};

struct Scanner {
  Vec3 station{};
  float azimuth_step_deg = 0.8f;     // Between profiles.
  float elevation_step_deg = 0.5f;   // Along a profile.
  float lowest_elevation_deg = -60;  // Below it the tripod is in the way.
  float range_noise = 0.01f;         // Metres, one standard deviation.
  uint32_t seed = 1;
};

struct Scan {
  std::vector<Vec3> points;
  std::vector<Surface> surfaces;
  // The face that each point lies on: 6 × (0 for the shell, 1 + i for solid i) + 2 × axis + (1 on the high side).
  std::vector<uint32_t> faces;

  // The faces that hold points of a surface, ascending.
  std::vector<uint32_t> faces_of(Surface surface) const {
    std::vector<uint32_t> found;
    for (size_t i = 0; i < faces.size(); ++i) {
      if (surfaces[i] == surface && std::ranges::find(found, faces[i]) == found.end()) found.push_back(faces[i]);
    }
    std::ranges::sort(found);
    return found;
  }

  // The share of the points of a surface that were given one of the wanted classes.
  double share(std::span<const uint8_t> given, Surface surface, std::initializer_list<uint8_t> wanted) const {
    return share_given(surfaces, [&](Surface true_surface) { return true_surface == surface; }, given, wanted);
  }
};

namespace detail {

struct Hit {
  float distance = kInfinity;
  Surface surface = Surface::Other;
  uint32_t face = 0;
};

// Where a ray from inside the box leaves it.
inline Hit leave_shell(const Bounds& shell, Vec3 origin, Vec3 direction) {
  Hit hit;
  for (int axis = 0; axis < 3; ++axis) {
    const bool rising = !std::signbit(direction[axis]);
    const float distance = ((rising ? shell.max[axis] : shell.min[axis]) - origin[axis]) / direction[axis];
    if (!(distance < hit.distance)) continue;
    const Surface level = rising ? Surface::Ceiling : Surface::Floor;
    hit = {distance, axis == 2 ? level : Surface::Wall, static_cast<uint32_t>(2 * axis + rising)};
  }
  return hit;
}

// Where a ray from outside the box first meets it, by the slab test; none when it passes by.
inline std::optional<Hit> enter_solid(const Solid& solid, Vec3 origin, Vec3 direction) {
  float enter = 0;
  float leave = kInfinity;
  uint32_t face = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const bool rising = !std::signbit(direction[axis]);
    const float near_side = rising ? solid.box.min[axis] : solid.box.max[axis];
    const float far_side = rising ? solid.box.max[axis] : solid.box.min[axis];
    const float to_near = (near_side - origin[axis]) / direction[axis];
    const float to_far = (far_side - origin[axis]) / direction[axis];
    if (to_near > enter) {
      enter = to_near;
      face = static_cast<uint32_t>(2 * axis + !rising);
    }
    leave = std::min(leave, to_far);
  }
  if (!(enter > 0 && enter <= leave)) return std::nullopt;
  return Hit{enter, solid.surface, face};
}

}  // namespace detail

// The points where the scanner's rays, profile by profile from azimuth 0 and each profile upwards to below the zenith,
// meet the interior, moved along their ray by the range noise. Repeatable for a seed.
inline Scan scan(const Interior& interior, const Scanner& scanner) {
  Random random(scanner.seed);
  Scan scan;
  const int profiles = static_cast<int>(std::lround(360 / scanner.azimuth_step_deg));
  const int rows = static_cast<int>(std::ceil((90 - scanner.lowest_elevation_deg) / scanner.elevation_step_deg));
  for (int profile = 0; profile < profiles; ++profile) {
    const float azimuth = to_radians(profile * scanner.azimuth_step_deg);
    for (int row = 0; row < rows; ++row) {
      const float elevation = to_radians(scanner.lowest_elevation_deg + row * scanner.elevation_step_deg);
      const Vec3 direction(std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth),
                           std::sin(elevation));
      detail::Hit nearest = detail::leave_shell(interior.shell, scanner.station, direction);
      for (uint32_t i = 0; i < interior.solids.size(); ++i) {
        const auto hit = detail::enter_solid(interior.solids[i], scanner.station, direction);
        if (hit && hit->distance < nearest.distance) nearest = {hit->distance, hit->surface, 6 * (1 + i) + hit->face};
      }
      if (!std::isfinite(nearest.distance)) continue;
      scan.points.push_back(scanner.station + direction * (nearest.distance + random.normal(scanner.range_noise)));
      scan.surfaces.push_back(nearest.surface);
      scan.faces.push_back(nearest.face);
    }
  }
  return scan;
}

// A hall of 20 × 12 m and 4.5 m high with a table, a cabinet against a wall and a column near a corner, scanned from
// 1.5 m above its floor away from its middle. About 135,000 points.
inline Scan scanned_hall(const Scanner& scanner = {.station = {7, 5, 1.5f}}) {
  const auto box = [](Vec3 low, Vec3 high) { return Solid{Bounds{low, high}}; };
  Interior hall{.shell = {{0, 0, 0}, {20, 12, 4.5f}}};
  hall.solids.push_back(box({10, 7, 0.72f}, {11.6f, 7.8f, 0.76f}));
  for (const Vec2 leg : {Vec2(10.05f, 7.05f), Vec2(11.5f, 7.05f), Vec2(10.05f, 7.7f), Vec2(11.5f, 7.7f)}) {
    hall.solids.push_back(box({leg, 0}, {leg + 0.05f, 0.72f}));
  }
  hall.solids.push_back(box({12, 0, 0}, {13.2f, 0.6f, 2}));
  hall.solids.push_back(box({18.2f, 10.2f, 0}, {18.7f, 10.7f, 4.5f}));
  return scan(hall, scanner);
}

// An L of two arms 6 m wide and 3 m high, 14 and 11 m long, with a low bench, scanned from near the end of the longer
// arm, which sees into the other only past the inner corner. The block that fills the L's outer corner has two walls.
inline Scan scanned_l_room(const Scanner& scanner = {.station = {11, 3, 1.5f}}) {
  Interior room{.shell = {{0, 0, 0}, {14, 11, 3}}};
  room.solids.push_back({{{6, 6, -1}, {15, 12, 4}}, Surface::Wall});
  room.solids.push_back({{{9, 0, 0}, {10.5f, 0.5f, 0.9f}}});
  return scan(room, scanner);
}

}  // namespace qeb::test
