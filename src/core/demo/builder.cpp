#include "core/demo/builder.h"

#include <algorithm>

#include "base/colour.h"
#include "core/demo/demo_scene.h"

namespace qeb {
namespace {

float lattice_value(uint32_t i, uint32_t j) {
  const uint32_t hash = i * 374761393u ^ j * 668265263u;
  return static_cast<float>((hash ^ hash >> 13) * 1274126177u >> 16) / 65535;
}

float value_noise(Vec2 place) {
  const auto blend = [](float from, float to, float share) { return from + (to - from) * share; };
  const Vec2 within = place - glm::floor(place);
  const Vec2 smooth = within * within * (3.0f - 2.0f * within);
  const uint32_t i = floor_cast<int32_t>(place.x);
  const uint32_t j = floor_cast<int32_t>(place.y);
  return blend(blend(lattice_value(i, j), lattice_value(i + 1, j), smooth.x),
               blend(lattice_value(i, j + 1), lattice_value(i + 1, j + 1), smooth.x), smooth.y);
}

}  // namespace

Vec2 DemoCloudBuilder::draw(Vec2 low, Vec2 high) {
  const float x = draw(low.x, high.x);
  return {x, draw(low.y, high.y)};
}

Vec3 DemoCloudBuilder::draw(Vec3 low, Vec3 high) {
  const Vec2 place = draw(Vec2(low), Vec2(high));
  return {place, draw(low.z, high.z)};
}

Vec2 DemoCloudBuilder::draw_heading() { return heading_at(draw() * kTau); }

void DemoCloudBuilder::add_point(Vec3 position, Rgb8 colour, int8_t true_class) {
  const float jitter = (draw() - 0.5f) * 18;
  add_exact_point(position, truncate_to_rgb8(Vec3(colour) + jitter), true_class, draw(2000, 50000));
}

void DemoCloudBuilder::add_exact_point(Vec3 position, Rgb8 colour, int8_t true_class, float intensity) {
  points_.push_back({position, pack_color(colour)});
  classes_.push_back(true_class);
  intensities_.push_back(intensity);
}

void DemoCloudBuilder::add_cylinder(Vec3 from, Vec3 to, float radius, Rgb8 colour) {
  constexpr float kMinLength = 0.1f;
  constexpr float kRoughness = 0.004f;
  const float length = glm::length(to - from);
  if (length < kMinLength) return;

  const Vec3 axis = normalize_or(to - from, Vec3{});
  const Vec3 reference = std::abs(axis.z) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
  const Vec3 side = normalize_or(glm::cross(axis, reference), Vec3{});
  const Vec3 other_side = normalize_or(glm::cross(axis, side), Vec3{});
  const int count = std::clamp(saturate_cast<int>(radius * length * 5200), 1500, 90000);
  for (int i = 0; i < count; ++i) {
    const float along = draw() * length;
    const Vec2 around = draw_heading();
    const float distance = radius + draw(-kRoughness, kRoughness);
    add_point(from + axis * along + distance * (side * around.x + other_side * around.y), colour, demo_class::Pipework);
  }
}

PointCloud DemoCloudBuilder::finish() && {
  PointCloud cloud;
  cloud.set_bounds(bounds_of(points_));
  cloud.points = std::move(points_);
  cloud.attributes.push_back({"intensity", std::move(intensities_)});
  cloud.attributes.push_back({"classification", std::move(classes_)});
  return cloud;
}

float demo_terrain_height(Vec2 place) { return 4 * value_noise(0.02f * place) + 0.8f * value_noise(0.08f * place); }

}  // namespace qeb
