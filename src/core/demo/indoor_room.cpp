#include "core/classify/taxonomy.h"
#include "core/demo/recipes.h"

namespace qeb {
namespace {

// Everything in the room is sampled on a grid of this pitch.
constexpr float kPitch = 0.025f;
constexpr Vec3 kRoom{8, 6, 2.9f};
constexpr IVec3 kRoomSamples{321, 241, 117};
constexpr float kTableHeight = 0.74f;
constexpr Vec2 kTableMin{1.2f, 1.4f};
constexpr Vec2 kTableMax{3, 2.3f};
constexpr Rgb8 kWallColour{222, 219, 210};
constexpr Rgb8 kConcreteColour{198, 194, 190};

std::vector<float> grid_steps(int count) {
  std::vector<float> steps(count);
  for (int i = 0; i < count; ++i) steps[i] = i * kPitch;
  return steps;
}

std::vector<float> steps_between(float first, float last) {
  std::vector<float> steps;
  for (float value = first; value <= last; value += kPitch) steps.push_back(value);
  return steps;
}

void add_level_patch(DemoCloudBuilder& scene, Vec2 low, Vec2 high, float z, Rgb8 colour, int8_t true_class) {
  const auto ys = steps_between(low.y, high.y);
  for (const float x : steps_between(low.x, high.x)) {
    for (const float y : ys) scene.add_point({x, y, z}, colour, true_class);
  }
}

struct Post {
  float radius;
  int rings;
  int points_per_ring;
  Rgb8 colour;
  int8_t true_class;
};

void add_post(DemoCloudBuilder& scene, Vec2 place, const Post& post) {
  for (const float z : grid_steps(post.rings)) {
    for (int k = 0; k < post.points_per_ring; ++k) {
      const Vec2 heading = heading_at(static_cast<float>(k) / post.points_per_ring * kTau);
      scene.add_point({place + post.radius * heading, z}, post.colour, post.true_class);
    }
  }
}

void add_floor_and_ceiling(DemoCloudBuilder& scene) {
  for (const float x : grid_steps(kRoomSamples.x)) {
    for (const float y : grid_steps(kRoomSamples.y)) {
      scene.add_point({x, y, 0}, {150, 116, 78}, indoor_class::Floor);
      scene.add_point({x, y, kRoom.z}, {214, 214, 210}, indoor_class::Ceiling);
    }
  }
}

void add_window_wall_point(DemoCloudBuilder& scene, float x, float z) {
  constexpr float kGlassReturnRate = 0.35f;
  const bool in_window = x >= 2.4f && x <= 5.6f && z >= 0.95f && z <= 2.15f;
  if (!in_window) {
    scene.add_point({x, kRoom.y, z}, kWallColour, indoor_class::Wall);
  } else if (scene.draw() < kGlassReturnRate) {
    scene.add_point({x, 6.04f, z}, {176, 226, 236}, indoor_class::Window);
  }
}

void add_door_wall_point(DemoCloudBuilder& scene, float x, float z) {
  if (x >= 3.2f && x <= 4.3f && z <= 2.05f) {
    scene.add_point({x, -0.02f, z}, {186, 122, 58}, indoor_class::Door);
  } else {
    scene.add_point({x, 0, z}, kWallColour, indoor_class::Wall);
  }
}

void add_walls(DemoCloudBuilder& scene) {
  const auto heights = grid_steps(kRoomSamples.z);
  for (const float x : grid_steps(kRoomSamples.x)) {
    for (const float z : heights) {
      add_window_wall_point(scene, x, z);
      add_door_wall_point(scene, x, z);
    }
  }
  for (const float y : grid_steps(kRoomSamples.y)) {
    for (const float z : heights) {
      for (const float x : {0.0f, kRoom.x}) scene.add_point({x, y, z}, kWallColour, indoor_class::Wall);
    }
  }
}

void add_column_and_beam(DemoCloudBuilder& scene) {
  add_post(scene, {6.6f, 4.6f}, {0.18f, kRoomSamples.z, 48, kConcreteColour, indoor_class::Structure});
  for (const float x : grid_steps(kRoomSamples.x)) {
    for (int k = 0; k < 10; ++k)
      scene.add_point({x, 2.88f + 0.0006f * k, 2.68f}, kConcreteColour, indoor_class::Structure);
  }
}

void add_table(DemoCloudBuilder& scene) {
  constexpr Vec2 kLegPlaces[] = {{1.28f, 1.48f}, {2.92f, 1.48f}, {1.28f, 2.22f}, {2.92f, 2.22f}};
  add_level_patch(scene, kTableMin, kTableMax, kTableHeight, {206, 176, 130}, indoor_class::Table);
  for (const Vec2 place : kLegPlaces) add_post(scene, place, {0.03f, 29, 8, {120, 106, 92}, indoor_class::Table});
}

void add_chair(DemoCloudBuilder& scene, Vec2 place) {
  constexpr Rgb8 kFabric{70, 92, 110};
  constexpr float kHalfSeat = 0.22f;
  constexpr float kSeatHeight = 0.45f;
  constexpr Vec2 kLegCorners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  add_level_patch(scene, place - kHalfSeat, place + kHalfSeat, kSeatHeight, kFabric, indoor_class::Seat);
  for (const float z : steps_between(kSeatHeight, 0.9f)) {
    for (const float x : steps_between(place.x - kHalfSeat, place.x + kHalfSeat))
      scene.add_point({x, place.y + 0.24f, z}, kFabric, indoor_class::Seat);
  }
  for (const Vec2 corner : kLegCorners) {
    for (const float z : grid_steps(18)) scene.add_point({place + 0.18f * corner, z}, {60, 60, 66}, indoor_class::Seat);
  }
}

void add_shelf(DemoCloudBuilder& scene) {
  constexpr Rgb8 kWood{188, 150, 92};
  constexpr float kBoardSpacing = 0.42f;
  const auto ys = steps_between(0.6f, 2.4f);
  const auto board_xs = steps_between(0, 11.5f * kPitch);
  for (const float z : steps_between(0, 1.85f)) {
    for (const float y : ys) scene.add_point({0.3f, y, z}, kWood, indoor_class::Storage);
    const float boards = z / kBoardSpacing;
    if (boards - std::trunc(boards) >= kPitch / kBoardSpacing) continue;
    for (const float y : ys) {
      for (const float x : board_xs) scene.add_point({x, y, z}, kWood, indoor_class::Storage);
    }
  }
}

void add_box_top(DemoCloudBuilder& scene) {
  const Vec2 corner = scene.draw(Vec2(0.6f), Vec2(7.4f, 5.4f));
  const Vec3 size = scene.draw(Vec3(0.08f, 0.08f, 0.06f), Vec3(0.3f, 0.3f, 0.34f));
  const bool on_table =
      corner.x > kTableMin.x && corner.x < kTableMax.x && corner.y > kTableMin.y && corner.y < kTableMax.y;
  const float top = (on_table ? kTableHeight : 0) + size.z;
  add_level_patch(scene, corner, corner + Vec2(size), top, {150, 148, 152}, indoor_class::Clutter);
}

}  // namespace

void build_indoor_room(DemoCloudBuilder& scene) {
  add_floor_and_ceiling(scene);
  add_walls(scene);
  add_column_and_beam(scene);
  add_table(scene);
  add_chair(scene, {1.75f, 1.95f});
  add_chair(scene, {2.45f, 1.95f});
  add_shelf(scene);
  for (int i = 0; i < 90; ++i) add_box_top(scene);
}

}  // namespace qeb
