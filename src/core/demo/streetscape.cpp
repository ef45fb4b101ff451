#include "base/colour.h"
#include "core/demo/demo_scene.h"
#include "core/demo/recipes.h"

namespace qeb {
namespace {

// The street runs along x. A `side` is the sign of y.
constexpr float kLeft = -1;
constexpr float kRight = 1;
constexpr float kHalfLength = 60;
constexpr float kRoadHalfWidth = 3.5f;
constexpr float kCurbHeight = 0.12f;
constexpr float kPoleLine = 4.05f;

float draw_station(DemoCloudBuilder& scene) { return scene.draw(-kHalfLength, kHalfLength); }

void add_road(DemoCloudBuilder& scene) {
  constexpr float kCamber = 0.06f;
  for (int i = 0; i < 420'000; ++i) {
    const float x = draw_station(scene);
    const float y = scene.draw(-kRoadHalfWidth, kRoadHalfWidth);
    const float across = y / kRoadHalfWidth;
    scene.add_point({x, y, (1 - across * across) * kCamber}, {64, 66, 70}, demo_class::Pavement);
  }
}

void add_sidewalk(DemoCloudBuilder& scene, float side) {
  for (int i = 0; i < 150'000; ++i) {
    const float x = draw_station(scene);
    const float y = side * (3 * scene.draw() + kRoadHalfWidth);
    scene.add_point({x, y, kCurbHeight}, {148, 146, 140}, demo_class::Pavement);
  }
  for (int i = 0; i < 40'000; ++i) {
    const float x = draw_station(scene);
    const float z = kCurbHeight * scene.draw();
    scene.add_point({x, side * kRoadHalfWidth, z}, {160, 158, 152}, demo_class::Pavement);
  }
}

void add_facade(DemoCloudBuilder& scene, float side) {
  for (int i = 0; i < 220'000; ++i) {
    const float x = draw_station(scene);
    const float z = scene.draw(0.15f, 11);
    const float y = side * (6.5f + 0.25f * scene.draw());
    const float shade = std::fmod(3 * z, 40.0f) + 150;
    scene.add_point({x, y, z}, truncate_to_rgb8(Vec3(1, 0.94f, 0.86f) * shade), demo_class::Building);
  }
}

void add_tree(DemoCloudBuilder& scene, Vec2 place) {
  const float trunk_height = scene.draw(2.2f, 3);
  for (int i = 0; i < 3000; ++i) {
    const float up = scene.draw();
    const Vec2 offset = (1 - 0.25f * up) * 0.13f * scene.draw_heading();
    scene.add_point({place + offset, up * trunk_height + kCurbHeight}, {96, 74, 54}, demo_class::Vegetation);
  }
  const float radius = scene.draw(1.7f, 2.4f);
  const Vec3 centre(place, 0.85f * radius + (trunk_height + kCurbHeight));
  const Vec3 radii(radius, radius, 0.8f * radius);
  for (int i = 0; i < 26'000; ++i) {
    Vec3 offset;
    do {
      offset = scene.draw(Vec3(-1), Vec3(1));
    } while (length_squared(offset) > 1);
    const float green = scene.draw(95, 145);
    scene.add_point(centre + radii * offset, truncate_to_rgb8(Vec3(0.55f, 1, 0.45f) * green), demo_class::Vegetation);
  }
}

void add_car(DemoCloudBuilder& scene, Vec2 place, Rgb8 paint) {
  constexpr Vec2 kFootprint{4.3f, 1.8f};
  constexpr float kRoofHeight = 1.45f;
  constexpr float kCabinFrom = 0.9425f;
  for (int i = 0; i < 14'000; ++i) {
    const Vec2 within = scene.draw(Vec2(-0.5f), Vec2(0.5f));
    const float z = scene.draw() < 0.35f ? kRoofHeight : scene.draw(0.25f, kRoofHeight);
    const float taper = z > kCabinFrom ? 0.72f : 1;
    scene.add_point({place + kFootprint * within * taper, z}, paint, demo_class::Car);
  }
}

// Signs are retroreflective: brighter than anything else, and evenly coloured.
void add_sign(DemoCloudBuilder& scene, float x, float pole_top) {
  for (int i = 0; i < 2000; ++i) {
    const Vec2 offset = scene.draw(Vec2(-0.32f), Vec2(0.32f));
    const Vec3 position(x + offset.x, 4, pole_top - 0.45f + offset.y);
    scene.add_exact_point(position, {220, 60, 52}, demo_class::Sign, scene.draw(58000, 65000));
  }
}

void add_pole(DemoCloudBuilder& scene, float x, float side) {
  const Vec2 place(x, side * kPoleLine);
  const float height = scene.draw(2.6f, 4.2f);
  for (int i = 0; i < 2400; ++i) {
    const float z = scene.draw() * height + kCurbHeight;
    scene.add_point({place + 0.055f * scene.draw_heading(), z}, {138, 140, 146}, demo_class::Pole);
  }
  if (side == kRight) add_sign(scene, x, height + kCurbHeight);
}

void add_overhead_wire(DemoCloudBuilder& scene, float x) {
  constexpr int kCount = 1600;
  for (int i = 0; i < kCount; ++i) {
    const float t = static_cast<float>(i) / (kCount - 1);
    const Vec3 position(x + scene.draw(-0.01f, 0.01f), -kPoleLine + 2 * kPoleLine * t, 5.52f - 1.4f * t * (1 - t));
    scene.add_point(position, {92, 94, 100}, demo_class::Wire);
  }
}

void add_bin(DemoCloudBuilder& scene, Vec2 place) {
  for (int i = 0; i < 3500; ++i) {
    const Vec2 offset = 0.28f * scene.draw_heading();
    const float z = 0.95f * scene.draw() + kCurbHeight;
    scene.add_point({place + offset, z}, {70, 88, 74}, demo_class::Bin);
  }
}

}  // namespace

void build_streetscape(DemoCloudBuilder& scene) {
  constexpr Rgb8 kCarPaints[] = {{176, 60, 58}, {60, 92, 168}, {210, 210, 214}, {40, 44, 50}};
  constexpr Vec2 kBinPlaces[] = {{-40, 4.7f}, {-14, -4.7f}, {12, 4.7f}, {38, -4.7f}};
  add_road(scene);
  for (const float side : {kLeft, kRight}) add_sidewalk(scene, side);
  for (const float side : {kLeft, kRight}) add_facade(scene, side);
  for (int k = 0; k < 10; ++k) add_tree(scene, {11 * k - 52, (k % 2 == 0 ? kLeft : kRight) * 5.15f});
  for (int k = 0; k < 6; ++k) add_car(scene, {15 * k - 46, -2.5f}, kCarPaints[k % 4]);
  for (int k = 0; k < 7; ++k) add_pole(scene, 16 * k - 50, k % 2 == 0 ? kRight : kLeft);
  for (const float x : {-34, 14}) add_overhead_wire(scene, x);
  for (const Vec2 place : kBinPlaces) add_bin(scene, place);
}

}  // namespace qeb
