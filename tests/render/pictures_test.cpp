// What each kind of content and each effect does to the picture.

#include <glm/gtc/matrix_transform.hpp>

#include "core/scene/voxel_set.h"
#include "render_fixture.h"

namespace qeb::test {
namespace {

using PictureTest = RenderTest;

// Data space to world space: Z up, Y up, Y up flipped, X up, upside down.
const std::array<Mat3, 5> kUpAxes{Mat3(1), Mat3(1, 0, 0, 0, 0, 1, 0, -1, 0), Mat3(1, 0, 0, 0, 0, -1, 0, 1, 0),
                                  Mat3(0, 0, 1, 0, 1, 0, -1, 0, 0), Mat3(1, 0, 0, 0, -1, 0, 0, 0, -1)};

// A grey wall of small points, one per `step` units, at the depth that `y_at` gives; none where that is NaN.
std::vector<PackedPoint> wall(float step, const std::function<float(float x, float z)>& y_at) {
  std::vector<PackedPoint> points;
  for (float x = -5; x <= 5; x += step) {
    for (float z = -4; z <= 4; z += step) {
      if (const float y = y_at(x, z); !std::isnan(y)) points.push_back(dot({x, y, z}, kGrey, 0.01f));
    }
  }
  return points;
}

void expect_colour_near(Rgb8 actual, Vec3 expected) {
  EXPECT_LE(max_component(glm::abs(Vec3(actual) - expected)), 3) << testing::PrintToString(actual);
}

TEST_F(PictureTest, OrientationChannelsAndOcclusionHoldUnderEveryUpAxis) {
  for (const Mat3& up_axis : kUpAxes) {
    const Mat3 to_data = glm::transpose(up_axis);
    renderer.set_point_cloud(store_of({dot(to_data * Vec3(4, 0, 0), kRed), dot(to_data * Vec3(0, 0, 3), {10, 200, 90}),
                                       dot(to_data * Vec3(0, 2, 0), kWhite), dot(to_data * Vec3(0, -2, 0), kBlue),
                                       dot(to_data * Vec3(0, 1, 0), kWhite)}));
    frame.data_to_world = up_axis;
    const auto image = headless();
    EXPECT_EQ(pixel(image, at_xz(4, 0)), kRed);
    EXPECT_EQ(pixel(image, at_xz(0, 3)), Rgb8(10, 200, 90));
    EXPECT_EQ(pixel(image, kCentre), kBlue);
    EXPECT_TRUE(is_background(pixel(image, at_xz(-4, 0))));
    EXPECT_TRUE(is_background(pixel(image, at_xz(0, -3))));
  }
}

TEST_F(PictureTest, PointPrimitivesDrawThePictureOfQuads) {
  // Sprites of every size, some with their centre just outside the view.
  Random random;
  std::vector<PackedPoint> points;
  for (int i = 0; i < 400; ++i) {
    const Vec3 position{random.uniform(-9, 9), random.uniform(-0.5f, 0.5f), random.uniform(-7, 7)};
    points.push_back(dot(position, Rgb8(random.below(256), 255, random.below(256)), random.uniform(0.01f, 0.7f)));
  }
  points.push_back(dot({-7.4f, -1, 0}, kRed, 0.6f));
  Renderer quads(device, kFormat, {.point_primitives = false});
  quads.set_point_cloud(store_of(points));
  renderer.set_point_cloud(store_of(points));

  const auto image = headless();
  EXPECT_EQ(pixel(image, {0, 60}), kRed);
  // Rasterisers snap quads and points to sub-pixel grids in ways of their own, which moves a few rim pixels.
  EXPECT_LT(differing_pixels(image, quads.render_headless(frame)), kSize.width * kSize.height / 200);
}

TEST_F(PictureTest, FillClosesGapsAndInfillClosesHoles) {
  const auto holed = [](float x, float z) {
    return std::abs(x - 1.6f) < 0.95f && std::abs(z - 1.2f) < 0.95f ? kNan : 0;
  };
  renderer.set_point_cloud(store_of(wall(0.4f, holed)));
  const IVec2 gap = at_xz(-2.8f, 2.2f);
  const IVec2 hole = at_xz(1.6f, 1.2f);
  const IVec2 outside = at_xz(-6.5f, 0);
  EXPECT_TRUE(is_background(pixel(headless(), gap)));

  frame.surface_recon = true;
  const auto filled = headless();
  EXPECT_EQ(pixel(filled, gap), kGrey);
  EXPECT_TRUE(is_background(pixel(filled, hole)));

  frame.fx_infill = true;
  const auto infilled = headless();
  expect_colour_near(pixel(infilled, hole), kGrey);
  EXPECT_TRUE(is_background(pixel(infilled, outside)));
}

TEST_F(PictureTest, FillBridgesOnlyEnclosedPixels) {
  // A line one pixel wide, from the centre down.
  std::vector<PackedPoint> line;
  for (int i = 0; i < 30; ++i) line.push_back(dot({0.05f, 0, -0.05f - 0.1f * i}, kRed, 0.01f));
  renderer.set_point_cloud(store_of(line));
  frame.point_size = 0.5f;
  frame.surface_recon = true;
  const auto image = headless();
  EXPECT_EQ(pixel(image, kCentre + IVec2(0, -2)), kRed);
  EXPECT_TRUE(is_background(pixel(image, kCentre + IVec2(0, -3))));
  EXPECT_EQ(pixel(image, kCentre + IVec2(6, 1)), kRed);
  EXPECT_TRUE(is_background(pixel(image, kCentre + IVec2(6, 0))));
  EXPECT_TRUE(is_background(pixel(image, kCentre + IVec2(7, 10))));
}

TEST_F(PictureTest, EyeDomeLightingDarkensTheFarSideOfAnEdge) {
  renderer.set_point_cloud(store_of(wall(0.1f, [](float x, float) { return x < 0 ? 0 : 0.2f; })));
  frame.edl_on = true;
  const auto darkest_at_edge = [](const RenderedImage& image) {
    int darkest = INT_MAX;
    for (int x = 0; x < 5; ++x) darkest = std::min(darkest, brightness(pixel(image, kCentre + IVec2(x, 0))));
    return darkest;
  };

  const auto crisp = headless();
  EXPECT_EQ(pixel(crisp, at_xz(-3, 0)), kGrey);
  EXPECT_NEAR(darkest_at_edge(crisp), brightness(kGrey) * std::exp(-0.25f * std::log2(1.02f) * 300 * 0.4f), 5);

  frame.surface_recon = true;
  const auto surface = headless();
  expect_colour_near(pixel(surface, at_xz(-3, 0)), Vec3(kGrey) * (0.55f + 0.5f * 0.7935f));
  EXPECT_LT(darkest_at_edge(surface), darkest_at_edge(crisp));
}

TEST_F(PictureTest, OcclusionDarkensACreaseAndNotAFlatWall) {
  frame = FrameParams::of(front_camera(), {640, 480});
  frame.edl_on = frame.surface_recon = true;
  renderer.set_point_cloud(
      store_of(wall(0.04f, [](float x, float) { return std::max(0.0f, 1 - std::abs(x)) * 0.3f; })));
  const auto column = [](const RenderedImage& image, int x) {
    int sum = 0;
    for (int y = 200; y < 280; ++y) sum += brightness(pixel(image, {x, y}));
    return sum;
  };
  const auto plain = headless();
  frame.fx_shading = true;
  const auto shaded = headless();
  EXPECT_LT(column(shaded, 320), column(plain, 320) * 0.95);
  EXPECT_NEAR(column(shaded, 420), column(plain, 420), column(plain, 420) * 0.01);

  // In so small a picture every tap lands on its own pixel.
  frame.size_px = {8, 8};
  frame.proj_factor = 7;
  EXPECT_GT(brightness(pixel(headless(), {4, 4})), 50);
}

TEST_F(PictureTest, SurfelsLieInTheirTangentPlanesAndBlend) {
  renderer.set_point_cloud(
      store_of({dot({-0.4f, 0, 0}, kRed, 0.8f), dot({0.4f, 0.01f, 0}, kBlue, 0.8f), dot({4, 0, 0}, kGreen, 0.8f)}));
  frame.surfels_on = true;
  const IVec2 beyond_sprite = at_xz(-1.3f, 0);
  renderer.set_point_normals(std::vector<Vec3>(2, {0, -1, 0}));
  EXPECT_TRUE(is_background(pixel(headless(), beyond_sprite)));

  renderer.set_point_normals(std::vector<Vec3>{{0, -1, 0}, {0, 1, 0}, {0, 0, -1}});
  const auto blended = headless();
  EXPECT_EQ(pixel(blended, beyond_sprite), kRed);
  EXPECT_GT(std::min(pixel(blended, kCentre).r, pixel(blended, kCentre).b), 100);
  EXPECT_TRUE(is_background(pixel(blended, at_xz(4, 0.3f)))) << "seen edge on";

  const ScopedEnv opaque("QEB_SURFELS_OPAQUE", "");
  EXPECT_EQ(pixel(headless(), kCentre), kRed);
}

TEST_F(PictureTest, TheSlabCutsPointsSurfelsSplatsAndTriangles) {
  const Mat3 to_data = glm::transpose(kUpAxes[3]);
  const Vec3 inside = to_data * Vec3(1, 0, 0), outside = to_data * Vec3(-1, 0, 0);
  frame.data_to_world = kUpAxes[3];
  frame.slab_on = true;
  frame.slab_normal = {1, 0, 0};
  frame.slab_offset = 1;
  frame.slab_half = 0.5f;
  const auto expect_cut_by = [&](Renderer& drawing) {
    const auto image = drawing.render_headless(frame);
    EXPECT_FALSE(is_background(pixel(image, at_xz(1, 0))));
    EXPECT_TRUE(is_background(pixel(image, at_xz(-1, 0))));
  };
  const auto expect_cut = [&] { expect_cut_by(renderer); };

  const PointStore points = store_of({dot(inside, kRed), dot(outside, kRed)});
  Renderer quads(device, kFormat, {.point_primitives = false});
  for (Renderer* drawing : {&renderer, &quads}) {
    drawing->set_point_cloud(points);
    expect_cut_by(*drawing);
  }
  frame.surfels_on = true;
  renderer.set_point_normals(std::vector<Vec3>(2, {0, -1, 0}));
  expect_cut();
  {
    const ScopedEnv opaque("QEB_SURFELS_OPAQUE", "");
    expect_cut();
  }
  frame.surfels_on = false;
  SplatSet splats;
  for (const Vec3 position : {inside, outside}) add_splat(splats, position, kRed, Vec3(0.2f));
  renderer.set_splats(splats);
  expect_cut();
  renderer.set_mesh_scene(square_mesh());
  expect_cut();
}

TEST_F(PictureTest, TheGridLiesOnTheGroundBehindSurfaces) {
  auto camera = front_camera();
  camera.pitch = kPi / 2;
  camera.target = {0.05f, 0.05f, 0};
  frame = FrameParams::of(camera, kSize);
  frame.show_grid = true;
  frame.grid_spacing = 2;
  const IVec2 on_line = at_xz(1.95f, 1), between_lines = at_xz(1, 1);

  renderer.set_point_cloud(store_of({dot({2, 1, -0.01f}, kRed, 0.6f)}));
  const auto level = headless();
  EXPECT_GT(pixel(level, on_line).b, 50);
  EXPECT_TRUE(is_background(pixel(level, between_lines)));
  EXPECT_GT(pixel(level, at_xz(-0.05f, 1)).b, pixel(level, at_xz(-2.05f, 1)).b + 50) << "a major line";

  renderer.set_point_cloud(store_of({dot({1.4f, 0.7f, 3}, kRed, 0.6f)}));
  EXPECT_EQ(pixel(headless(), on_line), kRed);
}

TEST_F(PictureTest, ThePanoramaSurroundsTheEye) {
  // The upper half by longitude: -X to -Y, to +X, to +Y, to -X. The lower half is white.
  std::vector<Rgba8> photograph(64 * 32, Rgba8(255));
  const std::array quadrants{kBlue, kGrey, kRed, kGreen};
  for (size_t i = 0; i < 64 * 16; ++i) photograph[i] = Rgba8(quadrants[i % 64 / 16], 255);
  const auto top_corners = [&](const PanoramaPose& pose) {
    renderer.set_panorama(bytes_of(photograph), {64, 32}, pose);
    const auto image = headless();
    return std::pair(pixel(image, {20, 20}), pixel(image, {140, 20}));
  };

  const auto bare = headless();
  EXPECT_EQ(top_corners({}), std::pair(kGreen, kRed));
  EXPECT_EQ(top_corners({.flip_vertical = true}), std::pair(kWhite, kWhite));
  EXPECT_EQ(top_corners({.mirror = true}), std::pair(kBlue, kGrey));
  EXPECT_EQ(top_corners({.longitude_offset = kPi / 2}), std::pair(kBlue, kGreen));
  EXPECT_EQ(top_corners({.rotation = glm::rotate(Mat4(1), -kPi / 2, {0, 0, 1})}), std::pair(kRed, kGrey));

  auto camera = front_camera();
  camera.target = {3000, 0, -4000};
  frame = FrameParams::of(camera, kSize);
  frame.data_to_world = kUpAxes[3];
  EXPECT_EQ(top_corners({}), std::pair(kGreen, kRed));

  renderer.set_pano_opacity(0.5f);
  expect_colour_near(pixel(headless(), {140, 20}), (Vec3(kRed) + Vec3(pixel(bare, {140, 20}))) / 2.0f);
  renderer.set_panorama(bytes_of(photograph), {64, 33}, {});
  EXPECT_EQ(differing_pixels(headless(), bare), 0);
}

TEST_F(PictureTest, VoxelsReplaceThePointsAndTheMesh) {
  renderer.set_point_cloud(store_of({dot({4, 0, 0}, kRed)}));
  renderer.set_mesh(square_mesh());
  VoxelSet voxels;
  voxels.voxels = {dot({-4, 0, 0}, kBlue), dot({0, 0, -3}, {200, 100, 0})};
  voxels.cell = 2;
  renderer.set_voxels(voxels);

  const auto cubes = headless();
  expect_colour_near(pixel(cubes, at_xz(0, -3)), Vec3(200, 100, 0) * 0.74f);
  expect_colour_near(pixel(cubes, at_xz(0, -2)), Vec3(255, 128, 0));
  EXPECT_TRUE(is_background(pixel(cubes, at_xz(4, 0))));
  EXPECT_TRUE(is_background(pixel(cubes, kCentre)));
  EXPECT_EQ(renderer.stats().drawn, 2);

  renderer.set_voxel_view(false);
  EXPECT_EQ(pixel(headless(), at_xz(4, 0)), kRed);
  renderer.set_voxel_view(true);
  EXPECT_EQ(differing_pixels(headless(), cubes), 0);
}

TEST_F(PictureTest, EachMeshModeShadesItsOwnWay) {
  auto mesh = square_mesh();
  mesh.colors.assign(4, {255, 255, 128, 255});
  mesh.texture = {{100, 50, 200, 255}, 1, 1};
  renderer.set_mesh_scene(mesh);
  const Vec3 albedo(100, 50, 100);
  const float light = 0.25f + 0.40f * 0.5134f + 0.40f;
  const std::pair<MeshMode, Vec3> cases[] = {{MeshMode::Shaded, albedo * light},
                                             {MeshMode::Albedo, albedo},
                                             {MeshMode::Normals, {128, 0, 128}},
                                             {MeshMode::Flat, Vec3(204, 204, 209) * light}};
  for (const auto& [mode, colour] : cases) {
    frame.mesh_mode = mode;
    expect_colour_near(pixel(headless(), kCentre), colour);
  }
}

TEST_F(PictureTest, MeshTexturesStartAtTheTopLeftAndFlawedMeshesAreMended) {
  auto mesh = square_mesh();
  mesh.texture = {{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255}, 2, 2};
  frame.mesh_mode = MeshMode::Albedo;
  renderer.set_mesh_scene(mesh);
  EXPECT_GT(pixel(headless(), at_xz(-1, 1)).r, 230);
  EXPECT_GT(pixel(headless(), at_xz(1, 1)).g, 230);

  mesh.texture->rgba.pop_back();
  mesh.colors.clear();
  mesh.normals.clear();
  mesh.indices = {0, 1, 2, 2, 1, 4, 0};
  renderer.set_mesh_scene(mesh);
  EXPECT_EQ(pixel(headless(), at_xz(-1, 1)), kWhite);
  EXPECT_TRUE(is_background(pixel(headless(), at_xz(1, -1))));
  EXPECT_EQ(renderer.stats().drawn, 1);
  frame.mesh_mode = MeshMode::Normals;
  EXPECT_GT(pixel(headless(), at_xz(-1, 1)).b, 100) << "a zero normal is +Z";
}

TEST_F(PictureTest, OverlappingSplatsSwapWhenTheCameraCrosses) {
  SplatSet splats;
  add_splat(splats, {0, -1, 0}, kRed);
  add_splat(splats, {0, 1, 0}, kBlue);
  renderer.set_splats(splats);
  auto camera = front_camera();
  camera.yaw += kPi;
  const auto from_behind = FrameParams::of(camera, kSize);

  EXPECT_GT(pixel(live_once_settled(), kCentre).r, 230);
  EXPECT_GT(pixel(renderer.render_headless(from_behind), kCentre).b, 230);
  EXPECT_GT(pixel(live_once_settled(), kCentre).r, 230) << "the image's order must not stay";
  frame = from_behind;
  EXPECT_GT(pixel(live_once_settled(), kCentre).b, 230);
}

TEST_F(PictureTest, SplatEllipsesFollowTheirLongAxis) {
  const float eighth = kPi / 8;
  const std::tuple<Vec4, Vec2> cases[] = {{{0, 0, 0, 2}, {0, 1}},
                                          {{0, 0, 0, 0}, {0, 1}},
                                          {{kNan, 0, 0, 1}, {0, 1}},
                                          {{0, 1, 0, 1}, {1, 0}},
                                          {{0, std::sin(eighth), 0, std::cos(eighth)}, {0.7f, 0.7f}}};
  for (const auto& [rotation, along] : cases) {
    SplatSet splats;
    add_splat(splats, Vec3(0), kGreen, {0.1f, 0.1f, 0.7f}, rotation);
    renderer.set_splats(splats);
    const auto image = headless();
    EXPECT_GT(pixel(image, at_xz(along.x, along.y)).g, 60);
    EXPECT_TRUE(is_background(pixel(image, at_xz(along.y, -along.x))));
  }
}

// Off the axis of view, a splat's near end lies further out on the screen than its far end: a rod that points at the
// camera from the side looks long, and one that points away from it along the line of sight looks short.
TEST_F(PictureTest, SplatsOffTheAxisOfViewAreDrawnInPerspective) {
  auto camera = front_camera();
  camera.fov_y = kPi / 2;
  frame = FrameParams::of(camera, kSize);
  const Vec3 at_forty_five_degrees{10, 0, 0};  // On the centre row.
  const auto width_on_screen = [&](float turn) {
    SplatSet splats;
    add_splat(splats, at_forty_five_degrees, kGreen, {0.8f, 0.05f, 0.05f},
              {0, 0, std::sin(turn / 2), std::cos(turn / 2)});
    renderer.set_splats(splats);
    const auto image = headless();
    int width = 0;
    for (int x = 0; x < int{kSize.width}; ++x) width += pixel(image, {x, kCentre.y}).g > 60;
    return width;
  };
  const int towards_the_camera = width_on_screen(-kPi / 4);
  const int along_the_line_of_sight = width_on_screen(kPi / 4);
  EXPECT_GE(towards_the_camera, 15);
  EXPECT_LE(along_the_line_of_sight, 4);
}

}  // namespace
}  // namespace qeb::test
