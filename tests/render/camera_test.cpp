#include <gmock/gmock.h>

#include "os/file.h"
#include "render/camera/camera_path.h"
#include "render/frame_params.h"
#include "support/support.h"

namespace qeb {
namespace {

using testing::HasSubstr;

MATCHER_P(IsNear, expected, "") {
  *result_listener << arg.x << ", " << arg.y << ", " << arg.z;
  return glm::distance(arg, expected) < 1e-3f;
}

// Pixels from the top left of a 200 x 100 view, and clip depth.
Vec3 on_screen(const OrbitCamera& camera, Vec3 point) {
  const Vec4 clip = FrameParams::of(camera, {200, 100}).world_view_proj * Vec4(point, 1);
  return {100 + 100 * clip.x / clip.w, 50 - 50 * clip.y / clip.w, clip.z / clip.w};
}

TEST(OrbitCamera, ProjectsAtItsProjectionFactorBetweenItsClipPlanes) {
  OrbitCamera perspective{.target = {5, -3, 2}};
  OrbitCamera orthographic;
  orthographic.look_along({5, -3, 2}, {1, 2, 0.5f}, 2, 4);
  for (const OrbitCamera& camera : {perspective, orthographic}) {
    const auto [right, up] = camera.right_up();
    const auto [near, far] = camera.clip_planes();
    const float unit_px = camera.proj_factor(100) / camera.distance;
    const Vec3 corner = on_screen(camera, camera.target + right + 2.0f * up);
    EXPECT_THAT(corner, IsNear(Vec3(100 + unit_px, 50 - 2 * unit_px, corner.z)));
    EXPECT_GT(up.z, 0);
    EXPECT_NEAR(on_screen(camera, camera.eye() + camera.forward() * near).z, 0, 1e-3);
    EXPECT_NEAR(on_screen(camera, camera.eye() + camera.forward() * far).z, 1, 1e-3);
  }
  EXPECT_EQ(orthographic.projection, CameraProjection(Orthographic{4, 15, 17}));
}

TEST(OrbitCamera, APlanViewHasNorthUpAndFollowsThePointer) {
  OrbitCamera camera;
  camera.look_along({1, 2, 3}, Vec3(0), 0, 0.05f);
  EXPECT_THAT(camera.eye(), IsNear(Vec3(1, 2, 7)));
  EXPECT_THAT(camera.right_up().right, IsNear(Vec3(1, 0, 0)));
  EXPECT_THAT(camera.right_up().up, IsNear(Vec3(0, 1, 0)));

  camera.zoom(-9000);
  camera.pan_by_pixels(30, -10, 100);
  camera.align_to_plane({0, 0, 5}, {0, 0, 2}, 1);
  EXPECT_THAT(on_screen(camera, {1, 2, 5}), IsNear(Vec3(130, 40, 0.5f)));
  EXPECT_FLOAT_EQ(camera.orthographic()->half_height, 1);
  EXPECT_EQ(camera.distance, 4);
}

TEST(OrbitCamera, NavigationMovesTheRightWay) {
  const OrbitCamera start{.yaw = -kPi / 2, .pitch = 0, .distance = 10};
  auto camera = start;
  camera.orbit(50 * kPi, 0);
  EXPECT_THAT(camera.eye(), IsNear(Vec3(-10, 0, 0)));
  camera.orbit(0, 1000);
  EXPECT_EQ(camera.pitch, 1.5533f);

  camera = start;
  camera.look_around(100, 50, true);
  EXPECT_THAT(camera.eye(), IsNear(start.eye()));
  EXPECT_TRUE(camera.target.x > 0 && camera.target.z > 0);

  camera = start;
  camera.pan(0.5f, 0.1f);
  EXPECT_THAT(camera.target, IsNear(Vec3(-5, 0, 1)));

  camera = start;
  camera.fly_move(1, -1, 1, 2, true, 2, 100);
  EXPECT_THAT(camera.target, IsNear(Vec3(-18, 18, 18)));

  camera = start;
  camera.focus_on({1, 1, 1}, 100);
  EXPECT_EQ(camera.distance, 4);
  camera.focus_on({1, 1, 1}, 100);
  EXPECT_EQ(camera.distance, 2);
}

TEST(OrbitCamera, ZoomAndFramingKeepTheirLimits) {
  const std::tuple<float, float, float> zooms[] = {
      {10000, 500, 6}, {10000, 1000, 0.01f}, {10000, -1e6f, 5000}, {0.001f, -100, 0.01f}, {kNan, -100, 0.01f}};
  for (const auto& [zfar, scroll, distance] : zooms) {
    OrbitCamera camera{.zfar = zfar};
    camera.zoom(scroll);
    EXPECT_FLOAT_EQ(camera.distance, distance);
  }
  const std::pair<float, Vec3> spheres[] = {{200, {600, 0.2f, 10000}}, {kNan, {0.003f, 0.001f, 100}}};
  for (const auto& [radius, expected] : spheres) {
    OrbitCamera camera;
    camera.frame_sphere(Vec3(0), radius);
    EXPECT_THAT(Vec3(camera.distance, camera.znear, camera.zfar), IsNear(expected));
  }
}

TEST(OrbitCamera, FramingAFlatViewKeepsItsSizeAndTheWholeSphereInside) {
  OrbitCamera camera;
  camera.look_along(Vec3(0), Vec3(0, 0, 1), 0.05f, 3);  // A plan's thin slab.
  camera.frame_sphere(Vec3(10, 0, 0), 40);
  ASSERT_TRUE(camera.orthographic());
  EXPECT_EQ(camera.orthographic()->half_height, 3);
  const ClipPlanes clip = camera.clip_planes();
  EXPECT_LE(clip.near, camera.distance - 40);
  EXPECT_GE(clip.far, camera.distance + 40);
}

TEST(CameraTransition, EasesToTheFramedViewInOneSecond) {
  OrbitCamera camera;
  const auto transition = CameraTransition::start(camera, 100, CameraTransition::Kind::NewScene);
  EXPECT_EQ(transition.step(camera, 100).veil_opacity, 0.9f);
  EXPECT_THAT(Vec3(camera.yaw, camera.pitch, camera.distance), IsNear(Vec3(0.1f, 0.68f, 22.8f)));
  EXPECT_FALSE(transition.step(camera, 100.5).finished);
  EXPECT_NEAR(camera.yaw, 0.8f - 0.7f / 8, 1e-5);
  EXPECT_TRUE(transition.step(camera, 101.2).finished);
  EXPECT_EQ(camera, OrbitCamera());
}

TEST(CameraPath, PassesThroughItsKeysOnASpline) {
  const CameraPath path{.keys = {{.t = 0, .yaw = 0, .distance = 50},
                                 {.t = 1, .target = {2, 0, 0}, .yaw = 1, .distance = 0.01f},
                                 {.t = 3, .yaw = 4, .distance = 0.01f}}};
  const std::pair<float, float> yaws[] = {{-5, 0}, {0.5f, 0.3125f}, {1, 1}, {2, 2.5625f}, {3, 4}};
  for (const auto& [t, yaw] : yaws) EXPECT_FLOAT_EQ(path.evaluate(t).yaw, yaw) << t;
  EXPECT_FLOAT_EQ(path.evaluate(7).yaw, 4);
  EXPECT_EQ(path.evaluate(1).target.x, 2);
  EXPECT_EQ(path.evaluate(2).distance, 0.001f);
  EXPECT_EQ(CameraPath().evaluate(2.5f), CamKey{.t = 2.5f});
  EXPECT_EQ(path.sample(10).at(25), path.evaluate(2.5f));
}

TEST(CameraPath, SamplesOneKeyPerFrameWithinReason) {
  const std::pair<float, size_t> cases[] = {{2, 60}, {0.01f, 1}, {0.05f, 2}, {0, 1}, {-3, 1}, {4e5f, 0}, {1e30f, 0}};
  for (const auto& [end, frames] : cases) {
    EXPECT_EQ((CameraPath{.keys = {{.t = 0}, {.t = end}}}).sample(30).size(), frames) << end;
  }
}

TEST(PathRecorder, KeepsAtMostThirtyKeysASecond) {
  PathRecorder recorder(50);
  for (int frame = 0; frame < 100; ++frame) recorder.record({}, 50 + frame * 0.01);
  ASSERT_EQ(recorder.keys().size(), 25);
  EXPECT_FLOAT_EQ(recorder.keys()[1].t, 0.04f);
}

TEST(CameraPathFile, IsWrittenInShortestNumbersAndReadBack) {
  const test::TempDir dir;
  const CameraPath path{"a \"b\".las", {1.5, 5400123.456789, 3}, {CamKey::of({}, 0.1f)}};
  test::must(write_camera_path(path, dir / "path.json"));
  EXPECT_EQ(test::must(os::read_file(dir / "path.json")), R"({
  "source": "a \"b\".las",
  "origin": [
    1.5,
    5400123.456789,
    3.0
  ],
  "keys": [
    {
      "t": 0.1,
      "target": [
        0.0,
        0.0,
        0.0
      ],
      "yaw": 0.8,
      "pitch": 0.5,
      "distance": 12.0,
      "fov_y": 1.0471976
    }
  ]
})");
  EXPECT_EQ(test::must(read_camera_path(dir / "path.json")), path);
}

TEST(CameraPathFile, AcceptsBothRecordFormsAndNamesWhatIsWrong) {
  const test::TempDir dir;
  const auto read = [&](std::string_view text) { return read_camera_path(dir.write("path.json", text)); };
  const CameraPath one_key{.keys = {{1, {2, 3, 4}, 5, 6, 7, 8}}};
  EXPECT_EQ(test::must(read(R"([null, [0, 0, 0], [[1, [2, 3, 4], 5, 6, 7, 8e0]]])")), one_key);
  EXPECT_EQ(test::must(read(R"({"note": {"keys": 1}, "keys": [[1, [2, 3, 4], 5, 6, 7, 8]]})")), one_key);

  const std::pair<std::string_view, std::string_view> faults[] = {
      {"{}", "missing field `keys` at line 1 column 2"},
      {"{\"keys\": [],\n \"keys\": []}", "duplicate field `keys` at line 2 column 8"},
      {R"({"keys": [{"t": 0, "target": [0, 0, 0], "yaw": 0, "pitch": 0, "distance": 1}]})", "missing field `fov_y`"},
      {R"({"origin": [1, 2], "keys": []})", "an array of length 3"},
      {R"({"keys": {}})", "a sequence"},
      {R"({"keys": [3]})", "struct CamKey"},
      {R"({"keys": [[1]]})", "struct CamKey with 6 elements"},
      {R"({"keys": [[null, [2, 3, 4], 5, 6, 7, 8]]})", "expected a number"},
      {R"({"keys": [[1e39, [2, 3, 4], 5, 6, 7, 8]]})", "out of range"},
      {"[null]", "struct CameraPath with 3 elements"},
      {"7", "struct CameraPath"},
      {R"({"keys": []} x)", "line 1"}};
  for (const auto& [text, message] : faults) EXPECT_THAT(test::error_of(read(text)), HasSubstr(message)) << text;
}

}  // namespace
}  // namespace qeb
