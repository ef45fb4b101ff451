// Live and headless frames, streaming, and the life of the renderer's GPU objects.

#include "core/lod/build.h"
#include "core/scene/voxel_set.h"
#include "render_fixture.h"
#include "support/clouds.h"

namespace qeb::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A rolling strip of ground along X, 200 units long, in a few hundred nodes.
std::shared_ptr<const PointStore> strip() {
  Random random;
  auto cloud = make_cloud(30'000, [&](size_t) {
    const float x = random.uniform(-100, 100);
    return Vec3(x, random.uniform(-3, 3), std::sin(x));
  });
  return std::make_shared<PointStore>(must(build_point_store(std::move(cloud), 250)));
}

std::optional<Rgb8> striped_and_thinned(uint32_t index) {
  return index % 3 == 0 ? std::nullopt : std::optional(Rgb8(index, 255, 0));
}

class FrameTest : public RenderTest {
 protected:
  void look_down_at(float x, gpu::Size size = kSize) {
    auto camera = front_camera();
    camera.target.x = x;
    camera.pitch = 1.4f;
    frame = FrameParams::of(camera, size);
  }

  void show_streamed(std::shared_ptr<const PointStore> store) {
    const ScopedEnv budget("QEB_GPU_BUDGET_MB", "0");
    renderer.show_indexed_cloud(std::move(store));
  }

  const std::shared_ptr<const PointStore> ground = strip();
};

TEST_F(FrameTest, LiveAtScaleOneEqualsHeadless) {
  renderer.show_indexed_cloud(ground);
  look_down_at(0, {173, 111});
  for (const bool effects : {false, true}) {
    frame.edl_on = frame.surface_recon = frame.fx_shading = frame.fx_infill = frame.show_grid = effects;
    const auto shown = live();
    EXPECT_GT(renderer.stats().drawn, 1000);
    EXPECT_EQ(differing_pixels(shown, headless()), 0);
  }
}

TEST_F(FrameTest, SupersamplingAveragesBlocksAndSharpeningSteepensEdges) {
  auto mesh = square_mesh();
  mesh.positions[1].x = mesh.positions[3].x = 2.05f;
  renderer.set_mesh_scene(mesh);
  frame.mesh_mode = MeshMode::Albedo;
  frame.render_scale = 2;
  const auto soft = live();
  EXPECT_EQ(pixel(soft, {99, 60}), kWhite);
  EXPECT_NEAR(pixel(soft, {100, 60}).g, (255 + pixel(soft, {101, 60}).g) / 2, 1);
  EXPECT_TRUE(is_background(pixel(soft, {101, 60})));

  frame.render_scale = 4;
  mesh.positions[1].x = mesh.positions[3].x = 2.075f;
  renderer.set_mesh(mesh);
  const int mostly_covered = pixel(live(), {100, 60}).g;
  frame.sharpen = 0.3f;
  const auto sharp = live();
  EXPECT_GT(pixel(sharp, {100, 60}).g, mostly_covered + 20);
  EXPECT_TRUE(is_background(pixel(sharp, {101, 60}))) << "no ringing";
}

TEST_F(FrameTest, TheStreamedPictureEqualsTheResidentOneThroughEvictionAndRecolouring) {
  ASSERT_GT(ground->nodes.size(), 150);
  Renderer resident(device, kFormat, {});
  resident.set_point_cloud(*ground);
  show_streamed(ground);
  ASSERT_TRUE(renderer.is_streaming());

  // Each view fits the 64 slots of the pool; together they take several times as many.
  for (const float x : {-90, -60, -30, 0, 30, 60, 90, -90}) {
    look_down_at(x);
    EXPECT_EQ(differing_pixels(headless(), resident.render_headless(frame)), 0) << x;
    EXPECT_EQ(renderer.stats().drawn, resident.stats().drawn);
  }

  const auto own_colours = headless();
  resident.set_point_cloud(*ground, striped_and_thinned);
  renderer.set_stream_colours(striped_and_thinned, false);
  EXPECT_EQ(differing_pixels(headless(), resident.render_headless(frame)), 0);
  EXPECT_GT(differing_pixels(headless(), own_colours), 1000);

  renderer.set_stream_colours({}, true);
  EXPECT_EQ(differing_pixels(live_once_settled(), own_colours), 0);
}

TEST_F(FrameTest, HidingTheCloudHidesItStreamedOrNotAndItsLayers) {
  const auto bare = live();
  for (const bool streamed : {false, true}) {
    streamed ? show_streamed(ground) : renderer.show_indexed_cloud(ground);
    renderer.add_point_layer(store_of({dot({0, 0, 4}, kRed)}));
    frame.cloud_visible = true;
    EXPECT_GT(differing_pixels(live_once_settled(), bare), 100);
    frame.cloud_visible = false;
    EXPECT_EQ(differing_pixels(live(), bare), 0);
    EXPECT_EQ(renderer.stats().drawn, 0);
  }
}

TEST_F(FrameTest, ThePointsCountedLeaveTrianglesOut) {
  renderer.set_mesh_scene(square_mesh());
  headless();
  EXPECT_EQ(renderer.stats().point_total, 0);
  EXPECT_EQ(renderer.stats().points_drawn, 0);

  renderer.set_point_cloud(store_of({dot({-4, 0, 0}, kWhite), dot({4, 0, 0}, kWhite)}));
  renderer.add_point_layer(store_of({dot({0, 0, 4}, kRed)}));
  renderer.set_mesh(square_mesh());
  headless();
  EXPECT_EQ(renderer.stats().points_drawn, 3);
  EXPECT_EQ(renderer.stats().drawn, 3 + square_mesh().triangle_count());
}

TEST_F(FrameTest, LayersAreAddedHiddenReplacedAndDroppedWithTheirScene) {
  renderer.set_point_cloud(store_of({dot({-4, 0, 0}, kWhite)}));
  EXPECT_EQ(renderer.add_point_layer(store_of({dot({0, 0, 0}, kRed)})), 0);
  EXPECT_EQ(renderer.add_point_layer(store_of({dot({4, 0, 0}, kGreen)})), 1);
  renderer.set_layer_visible(0, false);
  renderer.replace_point_layer(0, store_of({dot({0, 0, 0}, kBlue), dot({0, 1, 0}, kRed)}));
  renderer.replace_point_layer(5, store_of({}));
  EXPECT_TRUE(is_background(pixel(headless(), kCentre)));

  renderer.set_layer_visible(0, true);
  const auto image = headless();
  EXPECT_EQ(pixel(image, kCentre), kBlue);
  EXPECT_EQ(pixel(image, at_xz(4, 0)), kGreen);
  EXPECT_EQ(renderer.stats().drawn, 4);
  EXPECT_EQ(renderer.layer_point_total(), 3);

  renderer.set_point_cloud(store_of({}));
  EXPECT_TRUE(is_background(pixel(headless(), kCentre)));
}

TEST_F(FrameTest, ALargeCloudArrivesOverFramesAndOnlyWholeNodesAreDrawn) {
  // The bulk is a node out of view; the last node lies beyond the first frame's four million points.
  std::vector points(4'000'002, dot({0, 0, 0}, kRed));
  points.back() = dot({4, 0, 0}, kGreen);
  auto store = store_of(points);
  store.nodes.resize(3, store.nodes[0]);
  store.nodes[0].count = 1;
  store.nodes[0].children = {1, 2, -1, -1, -1, -1, -1, -1};
  store.nodes[1] = {{0, -50, 0}, 1, 1, 4'000'000, store.nodes[1].children};
  store.nodes[2] = {{4, 0, 0}, 1, 4'000'001, 1, store.nodes[2].children};
  renderer.show_indexed_cloud(std::make_shared<PointStore>(std::move(store)));

  const auto first = live();
  EXPECT_EQ(pixel(first, kCentre), kRed);
  EXPECT_TRUE(is_background(pixel(first, at_xz(4, 0))));
  EXPECT_TRUE(renderer.has_pending_work());
  EXPECT_EQ(pixel(live(), at_xz(4, 0)), kGreen);
  EXPECT_FALSE(renderer.has_pending_work());
}

TEST_F(FrameTest, AFrameIsReusedUntilTheViewOrTheContentChanges) {
  const Rgba8 sky{0, 0, 255, 255};
  VoxelSet voxels;
  voxels.voxels = {dot(Vec3(0), kRed)};
  const std::function<void()> changes[] = {
      [&] { renderer.show_indexed_cloud(ground); },
      [&] { frame.point_size = 2; },
      [&] { renderer.set_point_budget(1000); },
      [&] { renderer.set_point_normals({}); },
      [&] { renderer.add_point_layer(*ground); },
      [&] { renderer.set_layer_visible(0, false); },
      [&] { renderer.replace_point_layer(0, *ground); },
      [&] { renderer.set_panorama(bytes_of_value(sky), {1, 1}, {}); },
      [&] { renderer.set_pano_opacity(0.5f); },
      [&] { renderer.clear_panorama(); },
      [&] { renderer.render_headless(FrameParams{}); },
      [&] { renderer.set_mesh(square_mesh()); },
      [&] { renderer.set_voxels(voxels); },
      [&] { renderer.set_voxel_view(false); },
      [&] { show_streamed(ground); },
      [&] { renderer.set_stream_colours(striped_and_thinned, true); },
  };
  live();
  for (const auto& change : changes) {
    SCOPED_TRACE(&change - changes);
    change();
    live();
    EXPECT_EQ(outcome, FrameOutcome::Drawn);
    const auto drawn = live_once_settled();
    frame.frame_ms += 5;
    EXPECT_EQ(differing_pixels(live(), drawn), 0);
    EXPECT_EQ(outcome, FrameOutcome::Reused);
  }
}

TEST_F(FrameTest, ResizesAndContentInAnyOrderLeaveNothingBehind) {
  SplatSet splats;
  add_splat(splats, Vec3(0), kRed);
  VoxelSet voxels;
  voxels.voxels = {dot(Vec3(0), kRed)};
  const Rgba8 sky{0, 0, 255, 255};
  Random random;
  const auto random_size = [&] { return gpu::Size{1 + uint32_t(random.below(90)), 1 + uint32_t(random.below(70))}; };
  const std::function<void()> actions[] = {
      [&] { renderer.show_indexed_cloud(ground); },
      [&] { show_streamed(ground); },
      [&] { renderer.set_point_cloud(*ground, striped_and_thinned); },
      [&] { renderer.set_point_normals(std::vector<Vec3>(ground->point_count, {0, 0, 1})); },
      [&] { renderer.add_point_layer(*ground); },
      [&] { renderer.set_splats(splats); },
      [&] { renderer.set_mesh(square_mesh()); },
      [&] { renderer.set_voxels(voxels); },
      [&] { renderer.set_panorama(bytes_of_value(sky), {1, 1}, {}); },
      [&] { renderer.show_indexed_cloud(std::make_shared<PointStore>()); },
      [&] { renderer.add_point_layer({}); },
      [&] { renderer.set_splats({}); },
      [&] { renderer.set_mesh_scene({}); },
      [&] { renderer.set_voxels({}); },
      [&] { renderer.set_panorama({}, {0, 0}, {}); },
      [&] { frame.size_px = random_size(); },
      [&] { EXPECT_FALSE(renderer.render_headless({.size_px = random_size()}).empty()); },
      [&] { frame.render_scale = random.uniform(0, 3); },
      [&] { frame.surface_recon = frame.fx_infill = frame.surfels_on = frame.show_grid = !frame.show_grid; },
  };
  const auto objects_of_empty_view = [&] {
    renderer.set_point_cloud({});
    renderer.clear_panorama();
    frame = FrameParams::of(front_camera(), kSize);
    live();
    return device.object_counts().alive;
  };

  const auto before = objects_of_empty_view();
  for (int step = 0; step < 150; ++step) {
    actions[random.below(std::size(actions))]();
    if (random.below(3) > 0) live();
  }
  EXPECT_EQ(objects_of_empty_view(), before);
}

TEST_F(FrameTest, SteadyFramesCreateNoObjects) {
  show_streamed(ground);
  live();
  const auto created = device.object_counts().created;
  for (int step = 0; step < 10; ++step) {
    look_down_at(step * 5.0f);
    auto encoder = device.create_encoder();
    EXPECT_EQ(renderer.prepare(encoder, frame), FrameOutcome::Drawn);
    device.submit(std::move(encoder));
  }
  EXPECT_EQ(device.object_counts().created, created);
}

TEST_F(FrameTest, AnImageBeyondTheDeviceIsEmptyAndTheNextOneSound) {
  renderer.set_point_cloud(store_of({dot(Vec3(0), kRed)}));
  const FrameParams oversize{.size_px = {device.limits().max_texture_dimension + 1, 1}};
  const auto errors = gpu_errors_of(device, [&] {
    EXPECT_TRUE(renderer.render_headless(oversize).empty());
    EXPECT_TRUE(renderer.render_headless(oversize).empty());
  });
  EXPECT_THAT(errors, ElementsAre(HasSubstr("qeb.offscreen.color")));
  EXPECT_EQ(pixel(headless(), kCentre), kRed);
  EXPECT_EQ(renderer.render_headless({.size_px = {0, 0}}).rgba.size(), 4);
}

}  // namespace
}  // namespace qeb::test
