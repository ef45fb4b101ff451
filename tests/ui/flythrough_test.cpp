#include "app/flythrough/flythrough_state.h"
#include "app/flythrough/recording.h"
#include "app/flythrough/video_export.h"
#include "base/text.h"
#include "codec/image/image.h"
#include "os/file.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

class FlythroughTest : public UiTest {
 protected:
  FlythroughTest() {
    show_cloud(clustered_cloud(3000));
    app.settings.export_res = 0;
    app.settings.export_fps = 0;
    app.settings.export_sel = {"edl_points"};
  }

  // A quarter turn at 24 frames a second.
  void give_path(float frames) {
    CamKey last = CamKey::of(app.view.camera, frames / 24);
    last.yaw += kPi / 2;
    state.camera_path = CameraPath{.keys = {CamKey::of(app.view.camera, 0), last}};
  }

  // Returns the status line after every step.
  std::vector<std::string> export_to(const fs::path& path) {
    std::vector<std::string> statuses;
    for (start_flythrough_export(app, path); state.exporting; statuses.push_back(status())) step_flythrough_export(app);
    return statuses;
  }

  // "width,height,frames"
  std::string probe(const fs::path& video) {
    const TempDir scratch;
    const std::string command = fmt::format(
        "ffprobe -v error -count_frames -show_entries stream=width,height,nb_read_frames -of csv=p=0 -o '{}' '{}'",
        scratch / "probe", video);
    EXPECT_EQ(std::system(command.c_str()), 0);
    return std::string(trim(must(os::read_file(scratch / "probe"))));
  }

  FlythroughState& state = *app.flythrough;
};

TEST_F(FlythroughTest, ARecordedPathIsSavedAndReopened) {
  ui.click("Display");
  ui.click("Flythrough Video");
  EXPECT_FALSE(ui.item("Export video(s)…").enabled);
  ui.click("Record flythrough");
  ui.drag({{600, 400}, {700, 400}, {800, 420}});
  EXPECT_TRUE(is_busy(app));
  ui.click("Stop recording");
  EXPECT_THAT(status(), StartsWith("Recorded "));
  const CameraPath recorded = state.camera_path.value();
  EXPECT_NE(recorded.keys.front().yaw, app.view.camera.yaw);
  EXPECT_EQ(recorded.keys.back().yaw, app.view.camera.yaw);

  ui.dialog_answers = {files / "path.json", files.write("broken.json", "{"), files / "path.json"};
  ui.choose({"File", "Save Flythrough…"});
  ui.choose({"File", "Open Flythrough…"});
  EXPECT_THAT(status(), StartsWith("Open failed: "));
  EXPECT_EQ(state.camera_path, recorded);
  state.camera_path.reset();
  ui.choose({"File", "Open Flythrough…"});
  EXPECT_EQ(state.camera_path, recorded);
}

TEST_F(FlythroughTest, NoKeysAreTakenWhileTheCameraArrives) {
  start_flythrough_recording(app, 0);
  record_flythrough_key(app, 0);
  glide_to(app, app.scene.view_sphere, 0, CameraTransition::Kind::NewScene);
  record_flythrough_key(app, 0.5);
  stop_flythrough_recording(app);
  EXPECT_THAT(status(), StartsWith("Recording too short"));
}

TEST_F(FlythroughTest, TheWindowExportsOneVideoPerMode) {
  if (!app.has_ffmpeg) GTEST_SKIP() << "needs ffmpeg";
  give_path(4);
  app.settings.export_sel.clear();
  ui.choose({"File", "Export Flythrough…"});
  EXPECT_FALSE(ui.item("Segment colours").enabled);
  ui.click("Colour by height");
  EXPECT_TRUE(ui.shows("2 mode(s) × 4 frames @ 720p24"));
  ui.dialog_answers = {files / "trip.mp4"};
  ui.click("Generate 2 video(s)…");
  ui.run_until([&] { return !state.exporting; });

  EXPECT_EQ(status(), "Exported 2 video(s).");
  ASSERT_THAT(files.names(), ElementsAre("trip_height.mp4", "trip_surfaces.mp4"));
  for (const std::string& name : files.names()) EXPECT_EQ(probe(files / name), "1280,720,4");
}

TEST_F(FlythroughTest, WithoutFfmpegFramesGoToFoldersAndTheViewComesBack) {
  const ScopedEnv no_ffmpeg("QEB_FFMPEG", files / "missing");
  give_path(4);
  app.settings.export_sel = {"normals", "voxel", "segments"};
  app.settings.edl_enabled = false;
  toggle_overlay(app, LabelOverlay::Classes);
  const OrbitCamera camera = app.view.camera;

  EXPECT_THAT(
      export_to(files / "trip.mp4"),
      ElementsAre("Exporting 'normals' (3/4) — mode 1/2", "Exporting flythrough… mode 1/2",
                  "Exporting 'voxel' (3/4) — mode 2/2", "Exporting flythrough… mode 2/2", "Exported 2 video(s)."));
  const auto frame = [&](const char* name) { return must(decode_image(bytes_of(must(os::read_file(files / name))))); };
  const DecodedImage first = frame("trip_normals.frames/frame_0000.png");
  EXPECT_EQ(first.width, 1280u);
  EXPECT_FALSE(first.pixels == frame("trip_normals.frames/frame_0003.png").pixels);
  EXPECT_FALSE(first.pixels == frame("trip_voxel.frames/frame_0000.png").pixels);

  EXPECT_TRUE(app.scene.derived.point_normals);
  EXPECT_GT(app.renderer.voxel_count(), 0u);
  EXPECT_FALSE(app.renderer.voxels_shown());
  EXPECT_FALSE(app.settings.edl_enabled);
  EXPECT_EQ(app.scene.colouring.overlay, LabelOverlay::Classes);
  EXPECT_EQ(app.view.camera, camera);
}

TEST_F(FlythroughTest, EveryFailureIsReportedAndRestoresTheView) {
  const auto script = [&](const char* name, std::string_view body) {
    const fs::path path = files.write(name, fmt::format("#!/bin/sh\n{}\n", body));
    fs::permissions(path, fs::perms::owner_all);
    return path;
  };
  must(os::create_directories(files / "taken_edl_points.frames/frame_0000.png"));
  const std::tuple<fs::path, fs::path, std::string> cases[] = {
      {script("dies", "echo no codec >&2; exit 1"), "trip.mp4", "ffmpeg failed: no codec"},
      {script("fails-late", "cat >/dev/null; echo disk full >&2; exit 1"), "trip.mp4", "ffmpeg failed: disk full"},
      {files / "missing", "dies/trip.mp4", "creating "},
      {files / "missing", "taken.mp4", "writing "},
  };
  give_path(2);
  for (const auto& [ffmpeg, output, reason] : cases) {
    const ScopedEnv program("QEB_FFMPEG", ffmpeg);
    EXPECT_THAT(export_to(files / output), ElementsAre(StartsWith("Export failed: " + reason)));
    EXPECT_TRUE(app.settings.surface_recon) << reason;
  }
}

TEST_F(FlythroughTest, AnotherDatasetEndsTheExport) {
  const ScopedEnv no_ffmpeg("QEB_FFMPEG", files / "missing");
  give_path(4);
  choose_colour_mode(app, ColourMode::field(0));
  start_flythrough_export(app, files / "trip.mp4");
  step_flythrough_export(app);
  show_cloud(clustered_cloud(100));
  EXPECT_EQ(status(), "Export failed: another dataset was opened");
  EXPECT_TRUE(app.settings.surface_recon);
  EXPECT_EQ(app.scene.colouring.colour_mode, ColourMode::rgb());
}

TEST_F(FlythroughTest, WhatCannotBeExportedIsRefusedInWords) {
  app.settings.export_sel = {"segments"};
  const std::pair<float, std::string> cases[] = {{1, "Flythrough too short to export."},
                                                 {1e9f, "Flythrough too long to export."},
                                                 {2, "Select at least one render mode to export."}};
  for (const auto& [frames, refusal] : cases) {
    give_path(frames);
    EXPECT_THAT(export_to(files / "trip.mp4"), testing::IsEmpty());
    EXPECT_EQ(status(), refusal);
  }
}

TEST_F(FlythroughTest, EveryColumnGetsAKeyOfItsOwn) {
  PointCloud cloud = clustered_cloud(10);
  for (const char* name : {"Height", "Return Number", "return-number", "RETURN_NUMBER", "segments", "", "Höhe"}) {
    cloud.attributes.push_back({name, LargeVector<float>(10, 0)});
  }
  show_cloud(std::move(cloud));
  std::vector<std::string> keys;
  for (const FlythroughMode& mode : flythrough_modes(app.scene)) keys.push_back(mode.key);
  EXPECT_THAT(keys, ElementsAre("surfaces", "surfaces_flat", "edl_points", "height", "normals", "id", "height_2",
                                "return_number", "return_number_2", "return_number_3", "segments_2", "field", "h_he",
                                "voxel", "segments"));
}

}  // namespace
}  // namespace qeb::test
