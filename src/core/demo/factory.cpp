#include "core/demo/demo_scene.h"
#include "core/demo/recipes.h"

namespace qeb {
namespace {

constexpr Vec2 kHalfHall{22, 13};
constexpr float kHallHeight = 11;
constexpr int kRackRows = 5;
constexpr Rgb8 kBluePipe{70, 110, 150};

float rack_height(int row) { return 2.4f + 1.5f * row; }

void add_hall(DemoCloudBuilder& scene) {
  for (int i = 0; i < 300'000; ++i)
    scene.add_point({scene.draw(-kHalfHall, kHalfHall), 0}, {104, 104, 108}, demo_class::Ground);
  for (int i = 0; i < 120'000; ++i)
    scene.add_point({scene.draw(-kHalfHall, kHalfHall), kHallHeight}, {126, 128, 132}, demo_class::Building);
  for (int i = 0; i < 260'000; ++i) {
    Vec3 position;
    position.z = kHallHeight * scene.draw();
    const int along = scene.draw() < 0.5f ? 0 : 1;
    const int across = 1 - along;
    position[along] = scene.draw(-kHalfHall[along], kHalfHall[along]);
    position[across] = scene.draw() < 0.5f ? -kHalfHall[across] : kHalfHall[across];
    scene.add_point(position, {150, 148, 142}, demo_class::Building);
  }
}

void add_pipe_racks(DemoCloudBuilder& scene) {
  constexpr float kRadii[] = {0.4f, 0.28f, 0.16f, 0.09f, 0.05f};
  constexpr Rgb8 kColours[] = {{150, 152, 158}, kBluePipe, {170, 96, 60}};
  for (int row = 0; row < kRackRows; ++row) {
    for (int pipe = 0; pipe < 4; ++pipe) {
      const float y = -6 + 4 * pipe + 0.35f * row;
      const float z = rack_height(row);
      scene.add_cylinder({-21, y, z}, {21, y, z}, kRadii[(pipe + row) % 5], kColours[row % 3]);
    }
  }
}

void add_columns(DemoCloudBuilder& scene) {
  for (int x = -19; x <= 17; x += 6) {
    for (const int y : {-6, 6}) scene.add_cylinder({x, y, 0}, {x, y, 9.2f}, 0.13f, {120, 122, 128});
  }
}

void add_risers(DemoCloudBuilder& scene) {
  constexpr float kRadii[] = {0.16f, 0.11f, 0.22f, 0.07f};
  for (int riser = 0; riser < 9; ++riser) {
    const int lane = riser % 4;
    const Vec3 elbow(4.6f * riser - 18, 4 * lane - 6, 1.1f);
    scene.add_cylinder({elbow.x, elbow.y, rack_height(riser % kRackRows)}, elbow, kRadii[lane], kBluePipe);
    scene.add_cylinder(elbow, elbow + Vec3(0, 2.6f, 0), kRadii[lane], kBluePipe);
  }
}

void add_tank(DemoCloudBuilder& scene, Vec2 place, float radius, float top) {
  constexpr Rgb8 kPaint{186, 184, 178};
  for (int i = 0; i < 70'000; ++i) {
    const Vec2 offset = radius * scene.draw_heading();
    scene.add_point({place + offset, scene.draw(0.2f, top)}, kPaint, demo_class::Pipework);
  }
  const Vec3 dome_radii(radius, radius, radius * 0.55f);
  for (int i = 0; i < 22'000; ++i) {
    Vec3 offset;
    do {
      offset = scene.draw(Vec3(-1, -1, 0), Vec3(1));
    } while (length_squared(offset) < 0.94f || length_squared(offset) > 1);
    scene.add_point(Vec3(place, top) + dome_radii * offset, kPaint, demo_class::Pipework);
  }
}

void add_walkway(DemoCloudBuilder& scene) {
  constexpr float kDeckHeight = 4.6f;
  constexpr float kRailHeight = kDeckHeight + 1.05f;
  for (int i = 0; i < 60'000; ++i) {
    const Vec2 offset = scene.draw(Vec2(-20, -0.7f), Vec2(20, 0.7f));
    scene.add_point({offset.x, offset.y + 3, kDeckHeight}, {128, 124, 96}, demo_class::Building);
  }
  for (const float y : {2.25f, 3.75f})
    scene.add_cylinder({-20, y, kRailHeight}, {20, y, kRailHeight}, 0.03f, {200, 190, 90});
}

}  // namespace

void build_factory_pipework(DemoCloudBuilder& scene) {
  add_hall(scene);
  add_pipe_racks(scene);
  add_columns(scene);
  add_risers(scene);
  add_tank(scene, {-14, 9}, 2.1f, 7.2f);
  add_tank(scene, {13, -9.5f}, 2.6f, 8.4f);
  add_walkway(scene);
}

}  // namespace qeb
