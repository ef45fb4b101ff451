#pragma once

#include <vector>

#include "core/shapes.h"

namespace qeb::test {

// Four rooms of different sizes around a cross of walls, joined by three doors. The largest reaches `extension` further
// east.
inline std::vector<Vec3> building(float extension = 0, float spacing = 0.07f) {
  constexpr float kDoor = 0.9f;
  const Vec3 rise(0, 0, 2.8f);
  const float east = 11 + extension;
  Shapes shapes{spacing};
  for (const float z : {0.0f, rise.z}) shapes.level({0, 0, z}, {11, 3.5f}).level({0, 3.5f, z}, {east, 5.5f});
  const auto wall = [&](Vec2 from, Vec2 to) { shapes.sheet(Vec3(from, 0), Vec3(to - from, 0), rise); };
  const std::vector<Vec2> outline{{0, 0}, {11, 0}, {11, 3.5f}, {east, 3.5f}, {east, 9}, {0, 9}, {0, 0}};
  for (size_t i = 1; i < outline.size(); ++i) wall(outline[i - 1], outline[i]);
  wall({4, 0}, {4, 1.3f});
  wall({4, 1.3f + kDoor}, {4, 9});
  wall({0, 3.5f}, {1.5f, 3.5f});
  wall({1.5f + kDoor, 3.5f}, {7, 3.5f});
  wall({7 + kDoor, 3.5f}, {11, 3.5f});
  return shapes.points;
}

inline constexpr float kStoreyMetres = 2.8f;

// Rooms of 4, 5 and 6 by 4 m in a row, with a doorway in each partition.
inline std::vector<Vec3> three_rooms(float door = 0.9f, int storeys = 1, bool ceiling = true, float spacing = 0.06f) {
  Shapes shapes{spacing};
  const Vec3 rise(0, 0, kStoreyMetres);
  const float pier = (4 - door) / 2;
  for (int storey = 0; storey < storeys; ++storey) {
    const Vec3 base(0, 0, storey * kStoreyMetres);
    shapes.level(base, {15, 4});
    for (const float y : {0, 4}) shapes.sheet(base + Vec3(0, y, 0), {15, 0, 0}, rise);
    for (const float x : {0, 15}) shapes.sheet(base + Vec3(x, 0, 0), {0, 4, 0}, rise);
    for (const float x : {4, 9}) {
      for (const float y : {0.0f, 4 - pier}) shapes.sheet(base + Vec3(x, y, 0), {0, pier, 0}, rise);
    }
  }
  if (ceiling) shapes.level({0, 0, storeys * kStoreyMetres}, {15, 4});
  return shapes.points;
}

// Two flats of three rooms back to back, the second the first given a half turn, as in a pair of semi-detached
// houses. A column in the middle of the first flat's middle room tells them apart, though not by where it lies.
inline std::vector<Vec3> twin_flats(bool column, float spacing = 0.06f) {
  std::vector<Vec3> points = three_rooms(0.9f, 1, true, spacing);
  for (const Vec3 point : three_rooms(0.9f, 1, true, spacing)) points.emplace_back(15 - point.x, 8 - point.y, point.z);
  if (column) {
    const auto pillar = Shapes{spacing}.room({6.2f, 1.7f, 0}, {0.6f, 0.6f, kStoreyMetres}).points;
    points.insert(points.end(), pillar.begin(), pillar.end());
  }
  return points;
}

}  // namespace qeb::test
