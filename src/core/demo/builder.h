#pragma once

#include "base/xorshift.h"
#include "core/data/point_cloud.h"

namespace qeb {

// Gathers a demo cloud and draws its random numbers. The order of the draws fixes the scene, so a recipe never makes
// two of them in one expression.
class DemoCloudBuilder {
 public:
  explicit DemoCloudBuilder(uint64_t seed) : state_(seed) {}

  uint64_t draw_bits() { return xorshift64(state_); }
  float draw() { return static_cast<float>(draw_bits() >> 40) * 0x1p-24f; }
  float draw(float low, float high) { return low + draw() * (high - low); }

  // One draw per axis, x first.
  Vec2 draw(Vec2 low, Vec2 high);
  Vec3 draw(Vec3 low, Vec3 high);

  // A random horizontal unit vector, from one draw.
  Vec2 draw_heading();

  // Adds a point with a jittered brightness and a random intensity, which takes two draws.
  void add_point(Vec3 position, Rgb8 colour, int8_t true_class);

  // Adds a point as given.
  void add_exact_point(Vec3 position, Rgb8 colour, int8_t true_class, float intensity);

  // Samples the side of a pipe.
  void add_cylinder(Vec3 from, Vec3 to, float radius, Rgb8 colour);

  PointCloud finish() &&;

 private:
  LargeVector<PackedPoint> points_;
  LargeVector<float> classes_;
  LargeVector<float> intensities_;
  uint64_t state_;
};

// The horizontal unit vector at `angle` from +x.
inline Vec2 heading_at(float angle) { return {std::cos(angle), std::sin(angle)}; }

// Rolling hills between 0 and 4.8 m.
float demo_terrain_height(Vec2 place);

}  // namespace qeb
