#include "app/analysis/comparison.h"
#include "app/analysis/labelling_jobs.h"
#include "app/analysis/normals.h"
#include "app/analysis/voxels.h"
#include "app/jobs/job_slot.h"
#include "app/meshing/meshing.h"
#include "app/review/components.h"
#include "app/scene/install.h"
#include "base/display.h"
#include "os/memory.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr size_t kSide = 60;
constexpr size_t kRoomPoints = 6 * kSide * kSide;

// The six faces of a three-metre cube.
PointCloud room_cloud() {
  return test::make_cloud(kRoomPoints, [](size_t i) {
    const size_t face = i / (kSide * kSide);
    Vec3 position;
    position[face % 3] = face < 3 ? 0 : 3;
    position[(face + 1) % 3] = (i % kSide + 0.5f) * 3 / kSide;
    position[(face + 2) % 3] = (i / kSide % kSide + 0.5f) * 3 / kSide;
    return position;
  });
}

std::string as_xyz(const PointCloud& cloud) {
  std::string text;
  for (const auto& [pos, colour] : cloud.points) text += fmt::format("{} {} {}\n", pos.x, pos.y, pos.z);
  return text;
}

class Analyses : public test::UiTest {
 protected:
  Analyses() {
    ui.window_size = {1440, 1400};
    ui.click("AI Analysis");
  }

  void run(const test::Target& button) {
    ui.click(button);
    finish_jobs();
  }

  void add_layer(const fs::path& path) {
    ui.dialog_answers.push_back(path);
    ui.choose({"File", "Add Layer…"});
    finish_jobs();
  }

  const Labels& labels = app.scene.labels;
};

TEST_F(Analyses, ClassifySegmentsFirstAndEveryModelIsReachable) {
  show_cloud(room_cloud());
  run("Classify");
  EXPECT_THAT(status(), StartsWith("Classified "));
  EXPECT_EQ(app.scene.colouring.overlay, LabelOverlay::Classes);
  EXPECT_GT(labels.class_counts.at(indoor_class::Wall), kRoomPoints / 2);

  for (const ClassModelInfo& info : kClassModels) {
    ui.choose({"Model", std::string(info.display_name)});
    run("Classify");
    EXPECT_EQ(labels.class_kind, info.model);
    EXPECT_EQ(app.settings.taxonomy.class_template, info.class_template);
  }
  run("Find instances");
  EXPECT_EQ(labels.instance_labels->size(), kRoomPoints);
  EXPECT_EQ(app.scene.colouring.overlay, LabelOverlay::Instances);
}

// A classification takes the Up axis that it started with, and a later change of the axis leaves its classes as they
// are: the room is classified as a room stored Y up.
TEST_F(Analyses, AClassificationKeepsTheUpAxisItRanWith) {
  show_cloud(room_cloud());
  run("Segment");
  set_up_axis(app, UpAxis::Y);
  {
    const ScopedJobHold held;
    ui.click("Classify");
    set_up_axis(app, UpAxis::Z);
  }
  finish_jobs();
  EXPECT_EQ(status(), "Classified 6 segments (Indoor) with Up axis \"Y up\".");
  const auto classes = labels.class_labels;
  const auto face_class = [&](size_t face) { return classes->at(face * kSide * kSide + kSide * kSide / 2); };
  EXPECT_EQ(face_class(1), indoor_class::Floor) << "the face at y = 0";
  EXPECT_EQ(face_class(4), indoor_class::Ceiling) << "the face at y = 3";
  EXPECT_EQ(face_class(2), indoor_class::Wall) << "the face at z = 0";

  set_up_axis(app, UpAxis::X);
  ui.settle();
  EXPECT_EQ(labels.class_labels, classes);
}

// A segmentation may leave ids that hold no points; the window counts only those that hold some.
TEST_F(Analyses, TheInspectorTheResultRowAndTheStatusLineGiveOneSegmentCount) {
  show_cloud(room_cloud());
  std::vector<uint32_t> every_other_id(kRoomPoints);
  for (size_t i = 0; i < kRoomPoints; ++i) every_other_id[i] = 2 * (i / (kSide * kSide));
  app.scene.labels.set_segments(share(std::move(every_other_id)), 11);
  ui.settle();
  ui.choose({"Model", "Powerlines"});
  run("Classify");
  EXPECT_EQ(status(), "Classified 6 segments (Powerlines).");
  ui.settle();
  EXPECT_TRUE(ui.shows_text_containing("Segments 6 · largest 3,600"));
  EXPECT_TRUE(ui.shows("6"));
  EXPECT_FALSE(ui.shows("11"));
}

// A cloud of one point is one segment, and every text that counts the segments says so in the singular.
TEST_F(Analyses, OneSegmentIsCountedInTheSingular) {
  show_cloud(test::make_cloud(1, [](size_t) { return Vec3(0); }));
  run("Segment");
  EXPECT_EQ(status(), "Segmented into 1 segment.");
  ui.choose({"Model", "Powerlines"});
  run("Classify");
  EXPECT_EQ(status(), "Classified 1 segment (Powerlines).");
  ui.dialog_answers.push_back(files.write("next.xyz", "0 0 0\n"));
  ui.choose({"File", "Open…"});
  EXPECT_TRUE(ui.shows_text_containing("1 segment and a classification has not been saved"));
}

TEST_F(Analyses, ARefusalForMemoryKeepsTheLabelsAndIsNotRetried) {
  show_cloud(room_cloud());
  run("Segment");
  const auto segments = labels.segment_labels;

  const os::ScopedAvailableMemory starved(1000);
  run("Segment");
  EXPECT_THAT(app.messages.notice.value().text, StartsWith("Not enough memory for this segmentation"));
  EXPECT_EQ(labels.segment_labels, segments);

  run("Surfels");
  EXPECT_THAT(status(), HasSubstr("normals over 21,600 points"));
  ui.click("Dismiss");
  EXPECT_FALSE(app.messages.notice);
}

TEST_F(Analyses, AComparisonKeepsTheToleranceItRanWith) {
  open_file(files.write("floor.xyz", as_xyz(test::make_cloud(900, [](size_t i) { return Vec3(i % 30, i / 30, 0); }))));
  add_layer(files.write("design.obj", "v -9 -9 0.02\nv 99 -9 0.02\nv -9 99 0.02\nf 1 2 3\n"));
  add_layer(files.write("mast.xyz", "0 0 7\n"));
  ui.click("Compare");
  app.settings.deviation_tol = 0.001f;
  finish_jobs();
  EXPECT_EQ(status(), "Deviation vs design.obj: mean 0.020 m · RMS 0.020 m · p95 0.020 m · 100.0% within 0.050 m");
  EXPECT_TRUE(ui.shows({"Distance to reference", "Legend"}));

  ui.choose({"Reference", {"mast.xyz", "Reference"}});
  run("Compare");
  EXPECT_FLOAT_EQ(app.scene.derived.deviation->stats.min, 7);
}

TEST_F(Analyses, ACancelledSegmentationDoesNotGoOnToClassify) {
  show_cloud(room_cloud());
  {
    const ScopedJobHold held;
    start_segment_then_classify(app);
    app.scene.jobs.segmentation.cancel();
  }
  finish_jobs();
  EXPECT_FALSE(labels.class_labels || app.messages.notice);
}

TEST_F(Analyses, NormalsAreCachedOnlyForThePointsOfTheFile) {
  const fs::path path = files.write("room.xyz", as_xyz(room_cloud()));
  open_file(path);
  run("Surfels");
  EXPECT_EQ(status(), "Normals ready.");
  EXPECT_TRUE(app.scene.derived.surfel_normals_uploaded);

  open_file(path);
  EXPECT_EQ(status(), "Normals loaded from cache.");
  app.scene.layer_placements[app.scene.items.front().id] = {.yaw_deg = 10};
  app.scene.derived = {};
  finish_jobs();
  EXPECT_EQ(status(), "Normals ready.");
}

TEST_F(Analyses, VoxelsOutlastARecolouring) {
  show_cloud(room_cloud());
  ui.click("Voxel View");
  run("Voxel view");
  EXPECT_THAT(status(), StartsWith("Voxelized — "));
  ui.click("Height");
  EXPECT_TRUE(app.renderer.voxels_shown());
  ui.click("Voxel view");
  EXPECT_FALSE(app.renderer.voxels_shown());
}

TEST_F(Analyses, EachMeshReplacesTheLastAndConvertsToPoints) {
  show_cloud(room_cloud());
  run("Segment");
  const auto expect_mesh = [&](std::string_view name, bool cloud_shown) {
    ASSERT_EQ(app.scene.items.size(), 2u);
    EXPECT_EQ(app.scene.items[1].name, name);
    EXPECT_EQ(app.scene.items[0].visible, cloud_shown);
    EXPECT_NEAR(app.scene.derived.segment_mesh->bounds().diagonal(), std::sqrt(27), 0.4) << name;
  };
  app.settings.poisson_depth = 6;
  ui.choose({"Process", "Δ  Surface mesh (Poisson)…"});
  run("Reconstruct");
  expect_mesh("Poisson mesh", true);
  ui.choose({"Process", "Δ  Mesh Segments"});
  expect_mesh("Segment mesh", false);
  ui.choose({"Process", "Δ  Mesh (clean)…"});
  run({"Mesh", "Mesh (clean)"});
  expect_mesh("Clean mesh", false);

  app.settings.conv_target = 0.2f;
  ui.click("Convert to point cloud…");
  ui.click("Convert");
  run("Discard");  // The segments are unsaved.
  EXPECT_THAT(status(), HasSubstr("denoise 200,000 in"));
  EXPECT_EQ(app.scene.items.at(0).name, fmt::format("Sampled cloud ({})", format_thousands(app.scene.point_count())));
}

TEST_F(Analyses, AStreamedCloudIsThinnedOnlyAfterAYes) {
  const test::ScopedEnv no_room("QEB_GPU_BUDGET_MB", "0");
  open_file(files.write("room.xyz", as_xyz(room_cloud())));
  add_layer(files.write("layer.xyz", "0 0 0\n"));
  run("Compare");
  ui.click("Segment");
  ui.click("Cancel");
  ui.click("Segment");
  EXPECT_FALSE(ui.shows("Reduce and analyse"));

  ui.click("Full detail (tiled)");
  ui.click("Segment");
  run("Reduce and analyse");
  EXPECT_EQ(labels.segment_labels->size(), app.scene.analysis_subset_points);
  EXPECT_FALSE(app.scene.derived.deviation || app.scene.source_path);
  EXPECT_EQ(app.renderer.layer_point_total(), 1u);
  run("Classify");
  EXPECT_TRUE(labels.class_labels);
}

TEST_F(Analyses, NothingOfAnOldScenesJobArrives) {
  const fs::path layer = files.write("layer.xyz", as_xyz(room_cloud()));
  const std::pair<std::string_view, std::function<void(App&)>> jobs[] = {
      {"classification", start_segment_then_classify},
      {"normals", start_normals},
      {"voxels", start_voxelize},
      {"surface", start_poisson},
      {"clean mesh", start_clean_mesh},
      {"alignment", start_layer_alignment},
      {"comparison", [](App& app) { start_compare(app, 0); }},
      {"decomposition", [](App& app) { start_decompose_job(app); }},
  };
  show_cloud(room_cloud());
  for (const auto& [name, start] : jobs) {
    SCOPED_TRACE(name);
    add_layer(layer);
    start(app);
    ASSERT_TRUE(any_job_running());
    install_dataset(app, test::must(make_dataset("next", room_cloud())), 0);
    ASSERT_TRUE(wait_for_job_threads(std::chrono::minutes(2)));
    finish_jobs();
    EXPECT_FALSE(labels.any());
    EXPECT_EQ(status(), "Loaded next — 21,600 points.");
  }
}

}  // namespace
}  // namespace qeb
