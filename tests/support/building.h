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

}  // namespace qeb::test
