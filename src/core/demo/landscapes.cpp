// The two scenes on rolling ground: the terrain city and the powerline corridor.

#include "base/colour.h"
#include "core/demo/demo_scene.h"
#include "core/demo/recipes.h"

namespace qeb {
namespace {

void add_crown(DemoCloudBuilder& scene, Vec3 centre, float radius, int count, float min_green, float max_green) {
  for (int i = 0; i < count; ++i) {
    Vec3 offset = scene.draw(Vec3(-1), Vec3(1));
    if (const float length = glm::length(offset); length > 0.001f)
      offset = offset / length * std::pow(scene.draw(), 0.33f);
    const float green = scene.draw(min_green, max_green);
    scene.add_point(centre + radius * offset, truncate_to_rgb8(Vec3(0.45f, 1, 0.4f) * green), demo_class::Vegetation);
  }
}

// A point on one of the four walls, from the middle of the footprint.
Vec3 draw_wall_offset(DemoCloudBuilder& scene, uint64_t wall, Vec3 size) {
  const int along = wall < 2 ? 0 : 1;
  const int across = 1 - along;
  Vec3 offset;
  offset[along] = scene.draw() * size[along] - size[along] / 2;
  offset[across] = wall % 2 == 0 ? -size[across] / 2 : size[across] / 2;
  offset.z = scene.draw() * size.z;
  return offset;
}

bool in_window_band(float height) {
  constexpr float kStoreyHeight = 3;
  const float storeys = height / kStoreyHeight;
  const float within = storeys - std::trunc(storeys);
  return within > 0.35f && within < 0.8f;
}

void add_building(DemoCloudBuilder& scene) {
  constexpr uint64_t kRoof = 4;
  constexpr Rgb8 kWindowColour{40, 55, 75};
  const Vec2 place = scene.draw(Vec2(-84), Vec2(84));
  const Vec3 size = scene.draw(Vec3(8, 8, 9), Vec3(22, 22, 42));
  const Vec3 base(place, demo_terrain_height(place));
  const float shade = scene.draw(150, 205);
  const Rgb8 wall_colour = truncate_to_rgb8(Vec3(1, 0.96f, 0.9f) * shade);
  const Rgb8 roof_colour = truncate_to_rgb8(Vec3(0.55f, 0.55f, 0.6f) * shade);

  const auto count = static_cast<int>((size.x + size.y) * size.z * 26);
  for (int i = 0; i < count; ++i) {
    const uint64_t face = scene.draw_bits() % 5;
    if (face == kRoof) {
      const Vec2 offset = scene.draw(-Vec2(size) / 2.0f, Vec2(size) / 2.0f);
      scene.add_point(base + Vec3(offset, size.z), roof_colour, demo_class::Building);
    } else {
      const Vec3 position = base + draw_wall_offset(scene, face, size);
      const bool window = in_window_band(position.z - base.z) && scene.draw() < 0.75f;
      scene.add_point(position, window ? kWindowColour : wall_colour, demo_class::Building);
    }
  }
}

void add_city_tree(DemoCloudBuilder& scene) {
  const Vec2 place = scene.draw(Vec2(-120), Vec2(120));
  const float ground = demo_terrain_height(place);
  const float trunk_height = scene.draw(3, 7);
  for (int i = 0; i < 60; ++i) {
    const float z = scene.draw() * trunk_height + ground;
    const Vec2 offset = scene.draw(Vec2(-0.15f), Vec2(0.15f));
    scene.add_point({place + offset, z}, {96, 74, 52}, demo_class::Vegetation);
  }
  const float radius = scene.draw(1.6f, 3.2f);
  add_crown(scene, {place, 0.7f * radius + (ground + trunk_height)}, radius, 600, 95, 150);
}

constexpr float kTowerXs[] = {-120, -60, 0, 60, 120};
constexpr float kTowerHeight = 18;

float corridor_height(Vec2 place) { return 0.4f * demo_terrain_height(place); }

void add_tower(DemoCloudBuilder& scene, float x) {
  constexpr Rgb8 kSteel{120, 125, 135};
  const float base = corridor_height({x, 0});
  for (int i = 0; i < 2600; ++i) {
    const float up = scene.draw();
    const float half_width = (1 - 0.75f * up) * 1.6f;
    const uint64_t corner = scene.draw_bits();
    const Vec2 offset(corner & 1 ? half_width : -half_width, corner & 2 ? half_width : -half_width);
    scene.add_point({x + offset.x, offset.y, base + kTowerHeight * up}, kSteel, demo_class::Tower);
  }
  for (int i = 0; i < 700; ++i) {
    const float y = scene.draw(-5, 5);
    const float offset = scene.draw(-0.3f, 0.3f);
    scene.add_point({x + offset, y, base + kTowerHeight}, kSteel, demo_class::Tower);
  }
}

void add_conductor(DemoCloudBuilder& scene, float from_x, float to_x, float y) {
  constexpr int kCount = 2400;
  constexpr float kSag = 2.8f;
  const Vec3 from(from_x, y, corridor_height({from_x, 0}) + kTowerHeight);
  const Vec3 to(to_x, y, corridor_height({to_x, 0}) + kTowerHeight);
  for (int i = 0; i < kCount; ++i) {
    const float t = static_cast<float>(i) / (kCount - 1);
    const Vec3 on_wire = from + (to - from) * t - Vec3(0, 0, 4 * kSag * t * (1 - t));
    scene.add_point(on_wire + scene.draw(Vec3(-0.015f), Vec3(0.015f)), {30, 32, 36}, demo_class::Conductor);
  }
}

void add_corridor_tree(DemoCloudBuilder& scene) {
  const float x = scene.draw(-120, 120);
  const float verge = scene.draw() < 0.5f ? -20 : 12;
  const Vec2 place(x, verge + 8 * scene.draw());
  const float radius = scene.draw(1.2f, 2.6f);
  add_crown(scene, {place, corridor_height(place) + radius}, radius, 450, 90, 140);
}

}  // namespace

void build_terrain_city(DemoCloudBuilder& scene) {
  for (int i = 0; i < 1'400'000; ++i) {
    const Vec2 place = scene.draw(Vec2(-120), Vec2(120));
    const float z = demo_terrain_height(place);
    scene.add_point({place, z}, truncate_to_rgb8(Vec3(1, 0.95f, 0.8f) * (9 * z + 118)), demo_class::Ground);
  }
  for (int i = 0; i < 26; ++i) add_building(scene);
  for (int i = 0; i < 160; ++i) add_city_tree(scene);
}

void build_powerline_corridor(DemoCloudBuilder& scene) {
  for (int i = 0; i < 900'000; ++i) {
    const Vec2 place = scene.draw(Vec2(-120, -20), Vec2(120, 20));
    const float z = corridor_height(place);
    scene.add_point({place, z}, truncate_to_rgb8(Vec3(0.9f, 1, 0.75f) * (12 * z + 105)), demo_class::Ground);
  }
  for (const float x : kTowerXs) add_tower(scene, x);
  for (const float y : {-4, 0, 4}) {
    for (size_t tower = 1; tower < std::size(kTowerXs); ++tower)
      add_conductor(scene, kTowerXs[tower - 1], kTowerXs[tower], y);
  }
  for (int i = 0; i < 90; ++i) add_corridor_tree(scene);
}

}  // namespace qeb
