#pragma once

// Sampled surfaces from which the tests of the analyses build their scenes.

#include <vector>

#include "base/math.h"

namespace qeb::test {

struct Shapes {
  float spacing = 0.05f;
  std::vector<Vec3> points;

  // The parallelogram with the edges `u` and `v` from `corner`.
  Shapes& sheet(Vec3 corner, Vec3 u, Vec3 v) {
    const int rows = steps(glm::length(v));
    for (int row = 0; row < rows; ++row) line(corner + v * ((row + 0.5f) / rows), u);
    return *this;
  }

  Shapes& line(Vec3 start, Vec3 along) {
    const int count = steps(glm::length(along));
    for (int i = 0; i < count; ++i) points.push_back(start + along * ((i + 0.5f) / count));
    return *this;
  }

  Shapes& level(Vec3 corner, Vec2 size) { return sheet(corner, {size.x, 0, 0}, {0, size.y, 0}); }

  // Floor, ceiling and four walls.
  Shapes& room(Vec3 corner, Vec3 size) {
    const Vec3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    sheet(corner, x, y).sheet(corner + z, x, y);
    return sheet(corner, x, z).sheet(corner + y, x, z).sheet(corner, y, z).sheet(corner + x, y, z);
  }

  // The part of a tube between two angles.
  Shapes& tube(Vec3 start, Vec3 along, float radius, float from = 0, float to = kTau) {
    const Vec3 axis = glm::normalize(along);
    const Vec3 u = glm::normalize(glm::cross(axis, std::abs(axis.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0)));
    const int count = steps(radius * (to - from));
    for (int i = 0; i < count; ++i) {
      const float angle = from + (to - from) * (i + 0.5f) / count;
      line(start + radius * (std::cos(angle) * u + std::sin(angle) * glm::cross(axis, u)), along);
    }
    return *this;
  }

  int steps(float length) const { return std::max(static_cast<int>(std::lround(length / spacing)), 1); }
};

}  // namespace qeb::test
