#include "app/placing/placing.h"

#include "app/analysis/comparison.h"
#include "app/graph/graph_state.h"
#include "app/jobs/job_slot.h"
#include "app/placing/splat_merge.h"
#include "app/scene/layers.h"
#include "core/meshing/sampling.h"
#include "core/store/unpack.h"
#include "io/load.h"
#include "os/memory.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb {
namespace {

using test::must;
using testing::HasSubstr;
using testing::StartsWith;

constexpr const char* kAlignEntry = "⌖  Align to reference cloud…";

// Rolling ground without any symmetry, ten metres across.
MeshData hills() {
  constexpr uint32_t kSide = 41;
  MeshData mesh;
  for (uint32_t i = 0; i < kSide * kSide; ++i) {
    const Vec2 at = Vec2(i % kSide, i / kSide) / 4.0f;
    mesh.positions.emplace_back(at, std::sin(at.x * 1.1f) * std::cos(at.y * 0.7f) + 0.05f * at.x * at.y / 3);
    if (i % kSide > 0 && i >= kSide)
      mesh.indices.insert(mesh.indices.end(), {i, i - 1, i - kSide, i - 1, i - kSide - 1, i - kSide});
  }
  mesh.normals.assign(mesh.positions.size(), {0, 0, 1});
  mesh.colors.assign(mesh.positions.size(), Rgba8(200));
  mesh.set_bounds(bounds_of(mesh.positions));
  return mesh;
}

const Placement kNudge{.translate = {0.15f, -0.1f, 0.05f}, .yaw_deg = 2, .pivot = {5, 5, 0}};

// A Gaussian-splat PLY file with a small round splat at each point.
std::string splat_ply(Points points) {
  std::string text = fmt::format("ply\nformat binary_little_endian 1.0\nelement vertex {}\n", points.size());
  for (const char* name : {"x", "y", "z", "f_dc_0", "f_dc_1", "f_dc_2", "opacity", "scale_0", "scale_1", "scale_2",
                           "rot_0", "rot_1", "rot_2", "rot_3"}) {
    text += fmt::format("property float {}\n", name);
  }
  text += "end_header\n";
  for (const auto& [p, colour] : points)
    text += as_text(bytes_of(std::array<float, 14>{p.x, p.y, p.z, 0, 0, 0, 2, -3, -3, -3, 1}));
  return text;
}

class Placing : public test::UiTest {
 protected:
  void add_layer(LoadedData data) {
    add_comparison_layer(app, must(make_dataset("layer", std::move(data))), "layer", 0);
  }

  // The ground as the scene, and a copy of it moved by `kNudge` as its layer.
  void show_ground_with_moved_copy() {
    PointCloud copy = ground;
    copy.points = place_points(ground.points, kNudge);
    copy.set_bounds(bounds_of(copy.points));
    show_cloud(ground);
    add_layer(copy);
  }

  void align_and_apply() {
    ui.click("Align");
    finish_jobs();
    ui.click("Apply");
  }

  Points layer_points() const { return app.scene.comparison_layers.at(0).store->points.slice(); }

  PointCloud ground = sample_mesh_points(hills(), 8000);
};

TEST_F(Placing, AMovedCopyRegistersBackAndResetsExactly) {
  show_ground_with_moved_copy();
  const std::vector loaded(layer_points().begin(), layer_points().end());

  ui.choose({"Process", kAlignEntry});
  for (int round = 0; round < 2; ++round) {
    ui.click("Align");
    finish_jobs();
    EXPECT_TRUE(app.scene.placing->pending_alignment.value().check.trusted());
    EXPECT_FALSE(app.messages.notice);
    ui.click("Apply");
    EXPECT_THAT(status(), StartsWith("Alignment applied — moved "));
    for (const size_t i : {0, 4000, 7999}) EXPECT_LT(glm::distance(layer_points()[i].pos, ground.points[i].pos), 1e-3);
  }

  ui.click({"Reposition", "", 1});
  ui.click("Reset");
  EXPECT_TRUE(std::ranges::equal(layer_points(), loaded));
  EXPECT_TRUE(app.scene.layer_placements.empty());
}

TEST_F(Placing, AFitThatLooksWrongSaysSoAndWaitsToBeApplied) {
  PointCloud turned = ground;
  turned.points = place_points(ground.points, {.yaw_deg = 60, .pivot = {5, 5, 0}});
  turned.set_bounds(bounds_of(turned.points));
  show_cloud(ground);
  add_layer(turned);
  ui.choose({"Process", kAlignEntry});
  ui.click("Align");
  finish_jobs();

  const std::string doubt = app.messages.notice.value().text;
  EXPECT_THAT(doubt, StartsWith("The fit looks wrong: "));
  EXPECT_THAT(doubt, testing::EndsWith(" Move the layer closer by hand and align again."));
  EXPECT_TRUE(app.messages.notice->warning);
  EXPECT_THAT(status(), StartsWith("Registration: RMS "));
  EXPECT_TRUE(ui.shows("Result — check this") && ui.shows(doubt) && !ui.shows("Result"));
  EXPECT_TRUE(app.scene.layer_placements.empty());

  ui.click("Apply");
  EXPECT_THAT(status(), StartsWith("Alignment applied — "));
  EXPECT_FALSE(app.scene.layer_placements.empty());
}

// However the result of a registration ends, the warnings it raised go with it, and no other.
TEST_F(Placing, TheWarningsOfARegistrationGoWithItsResult) {
  constexpr Placement kTurned{.yaw_deg = 60, .pivot = {5, 5, 0}};
  PointCloud turned = ground;
  turned.points = place_points(ground.points, kTurned);
  turned.set_bounds(bounds_of(turned.points));
  show_cloud(ground);
  add_layer(turned);
  const uint64_t layer = app.scene.comparison_layers.at(0).item_id;
  ui.choose({"Process", kAlignEntry});

  const std::pair<std::string_view, std::function<void()>> endings[] = {
      {"applied", [&] { ui.click("Apply"); }},
      {"discarded", [&] { ui.click("Discard"); }},
      {"turned back by hand, aligned again and applied",
       [&] {
         apply_layer_placement(app, layer, {.yaw_deg = -58, .pivot = {5, 5, 0}});
         ui.click("Align");
         finish_jobs();
         EXPECT_TRUE(ui.shows("Result") && !ui.shows("Result — check this"));
         ui.click("Apply");
       }},
      {"dropped by closing the window", [&] { ui.click("Close"); }},
  };
  for (const auto& [ending, end] : endings) {
    SCOPED_TRACE(ending);
    apply_layer_placement(app, layer, {.pivot = {5, 5, 0}});
    ui.click("Align");
    finish_jobs();
    ASSERT_THAT(app.messages.notice.value().text, StartsWith("The fit looks wrong: "));
    end();
    EXPECT_FALSE(app.messages.notice) << app.messages.notice.value_or(Notice{}).text;
    EXPECT_FALSE(app.scene.placing->pending_alignment);
  }

  app.windows.align = true;
  ui.settle();
  ui.click("Align");
  finish_jobs();
  app.messages.notify_warning("Something else.");
  ui.click("Discard");
  EXPECT_EQ(app.messages.notice.value().text, "Something else.");

  // A registration stopped before its result leaves no warning about it either.
  app.aligning.align_from_graph = true;
  {
    const ScopedJobHold held;
    ui.click("Align");
    ASSERT_THAT(app.messages.notice.value().text, StartsWith("The scene graph could not match the two clouds"));
    app.scene.jobs.alignment.cancel();
  }
  finish_jobs();
  EXPECT_EQ(status(), "Registration cancelled.");
  EXPECT_FALSE(app.messages.notice) << app.messages.notice.value_or(Notice{}).text;
  app.aligning.align_from_graph = false;

  // The result belongs to its scene, and so do its warnings.
  apply_layer_placement(app, layer, {.pivot = {5, 5, 0}});
  ui.click("Align");
  finish_jobs();
  ASSERT_THAT(app.messages.notice.value().text, StartsWith("The fit looks wrong: "));
  show_cloud(ground);
  EXPECT_FALSE(app.messages.notice) << app.messages.notice.value_or(Notice{}).text;
}

TEST_F(Placing, TheResultSaysWhereTheFitStarted) {
  show_ground_with_moved_copy();
  ui.choose({"Process", kAlignEntry});
  for (const auto& [from_graph, start] :
       {std::pair(false, "from where it is"), {true, "from where it is: the scene graph could not match"}}) {
    app.aligning.align_from_graph = from_graph;
    ui.click("Align");
    finish_jobs();
    EXPECT_TRUE(ui.shows(start)) << start;
  }
}

TEST_F(Placing, AnAlignedModelIsComparedWhereItNowLies) {
  MeshData model = hills();
  for (Vec3& position : model.positions) position = transform_point(placement_matrix(kNudge), position);
  show_cloud(ground);
  add_layer(model);
  ui.choose({"Process", kAlignEntry});
  align_and_apply();
  start_compare(app, 0);
  finish_jobs();
  EXPECT_LT(app.scene.derived.deviation.value().stats.p95, 0.01);
}

TEST_F(Placing, MovingThePrimaryKeepsLayersAndLabelsAndDropsStaleResults) {
  show_cloud(ground);
  add_layer(ground);
  app.scene.labels.set_classes(share(std::vector<uint8_t>(8000)));
  app.scene.graph->saved_spaces.emplace();
  start_compare(app, 0);
  start_layer_alignment(app);
  finish_jobs();
  ASSERT_TRUE(app.scene.derived.deviation && app.scene.placing->pending_alignment);

  ui.click("Reposition");
  ui.click("-90");
  ui.fill("Up / Z shift", "100");
  EXPECT_TRUE(ui.shows("moved 0.000, 0.000, 100.000 m · yaw 270.00°"));
  EXPECT_GT(app.scene.store->bounds_min.z, 98);
  EXPECT_EQ(app.renderer.layer_point_total(), 8000u);
  EXPECT_TRUE(app.scene.labels.class_labels);
  EXPECT_FALSE(app.scene.derived.deviation || app.scene.placing->pending_alignment || app.scene.graph->saved_spaces);
}

TEST_F(Placing, AStreamedCloudIsRefused) {
  const test::ScopedEnv no_room("QEB_GPU_BUDGET_MB", "0");
  show_cloud(ground);
  ui.click("Reposition");
  EXPECT_THAT(status(), StartsWith("This cloud is too large to reposition"));
}

TEST_F(Placing, WithoutRoomForAMovedCopyNothingMoves) {
  show_ground_with_moved_copy();
  start_layer_alignment(app);
  finish_jobs();
  ui.click("Reposition");
  const std::vector loaded(app.scene.store->points.slice().begin(), app.scene.store->points.slice().end());

  // Each copy takes 8,000 points of 16 bytes, more than 70 % of what is free.
  const os::ScopedAvailableMemory starved(100'000);
  ui.click("+90");
  EXPECT_THAT(app.messages.notice.value().text, StartsWith("Not enough memory for a moved copy of this cloud"));
  EXPECT_TRUE(ui.shows("not moved"));
  apply_alignment_result(app);
  EXPECT_TRUE(app.scene.placing->pending_alignment) << "kept to be applied once there is room";
  EXPECT_TRUE(app.scene.layer_placements.empty());
  EXPECT_TRUE(std::ranges::equal(app.scene.store->points.slice(), loaded));
}

TEST_F(Placing, SplatCapturesMergeWithAndWithoutRegistration) {
  const fs::path first = files.write("first.ply", splat_ply(ground.points));
  const fs::path second = files.write("second.ply", splat_ply(place_points(ground.points, kNudge)));
  const auto merge_with = [&](const fs::path& path) {
    ui.choose({"Process", "⊞  Merge splat captures…"});
    ui.dialog_answers.push_back(path);
    ui.click("Choose capture…");
    finish_jobs();
  };
  for (const bool registered : {true, false}) {
    open_file(first);
    app.aligning.merge_register = registered;
    merge_with(second);
    EXPECT_THAT(status(), StartsWith("Merged 2 scenes into 16,000 splats."));
    const auto& positions = app.scene.splats->positions;
    EXPECT_EQ(glm::distance(positions.at(7), positions.at(8007)) < 1e-3, registered);
    EXPECT_FALSE(app.scene.source_path);
  }
  merge_with(files.write("cloud.xyz", "1 2 3\n"));
  EXPECT_THAT(app.messages.notice.value().text, HasSubstr("is not a gaussian-splat file"));

  open_file(first);
  app.messages = {};
  {
    const ScopedJobHold held;
    start_splat_merge(app, second);
    app.scene.jobs.splat_merge.cancel();
  }
  finish_jobs();
  EXPECT_EQ(status(), "Merge cancelled.");
  EXPECT_FALSE(app.messages.notice);
  EXPECT_EQ(app.scene.splats->count, ground.points.size());

  start_splat_merge(app, second);
  show_cloud(ground, "next");
  ASSERT_TRUE(wait_for_job_threads(std::chrono::minutes(2)));
  finish_jobs();
  EXPECT_THAT(status(), StartsWith("Loaded next — "));
  EXPECT_TRUE(app.scene.store && !app.scene.splats);
}

TEST_F(Placing, UnsavedMeasurementAsksBeforeASplatMerge) {
  const fs::path first = files.write("first.ply", splat_ply(ground.points));
  const fs::path second = files.write("second.ply", splat_ply(place_points(ground.points, kNudge)));
  open_file(first);
  ui.choose({"Measure", "Point"});
  ui.click_at(app.view.viewport_min + app.view.viewport_size / 2.0f);
  ASSERT_TRUE(app.scene.measurement.a);
  ui.choose({"Process", "⊞  Merge splat captures…"});
  ui.dialog_answers.push_back(second);
  ui.click("Choose capture…");
  ASSERT_TRUE(ui.shows("Save the current analysis?"));
  EXPECT_TRUE(ui.shows_text_containing("Merging with second.ply replaces this scene"));
  ui.click("Discard");
  finish_jobs();
  EXPECT_THAT(status(), StartsWith("Merged 2 scenes into 16,000 splats."));
}

TEST_F(Placing, TheSaveShortcutAsksForANameOnlyOnce) {
  open_file(files.write("site.xyz", "1 2 3\n"));
  ui.dialog_answers.push_back(files / "site.qebproj");
  for (int save = 0; save < 2; ++save) {
    app.messages = {};
    ui.press(gui::character_key('S'), gui::kCtrl);
    EXPECT_EQ(status(), "Saved project site.qebproj.");
    EXPECT_EQ(ui.dialogs_shown.back().default_name, files / "site.qebproj");
  }
  ui.dialog_answers.push_back(files / "site.qebproj");
  ui.press(gui::character_key('O'), gui::kCtrl);
  finish_jobs();
  EXPECT_EQ(status(), "Opened project — 1 points.");
}

class RoomScans : public Placing {
 protected:
  void SetUp() override {
    const auto first = test::corpus_file("scenes/room_scan1.pcd"), second = test::corpus_file("scenes/room_scan2.pcd");
    if (!first || !second) GTEST_SKIP() << "no room scans";
    Progress progress;
    show_cloud(std::get<PointCloud>(must(load_file(*first, progress))));
    add_layer(must(load_file(*second, progress)));
    ui.choose({"Process", kAlignEntry});
  }

  uint64_t layer_id() const { return app.scene.comparison_layers.at(0).item_id; }
};

// The second scan lies about 41° off the first. Its floor and ceiling still land on the first scan's, with a small RMS
// over most of the layer.
TEST_F(RoomScans, corpus_AlignedFromWhereTheyLieTheFitIsShownAsWrong) {
  ui.click("Align");
  finish_jobs();
  ASSERT_TRUE(app.scene.placing->pending_alignment);
  EXPECT_FALSE(app.scene.placing->pending_alignment->check.trusted());
  EXPECT_THAT(app.messages.notice.value().text, StartsWith("The fit looks wrong: "));
  EXPECT_TRUE(ui.shows("Result — check this"));
  EXPECT_TRUE(app.scene.layer_placements.empty());
}

TEST_F(RoomScans, corpus_TheSecondRegistersOntoTheFirstFromARoughPlacement) {
  const Vec3 scanner(-app.scene.scene_origin);
  apply_layer_placement(app, layer_id(), {.translate = {1.7f, 0.3f, 0}, .yaw_deg = 37, .pivot = scanner});
  ui.click("Align");
  finish_jobs();
  EXPECT_TRUE(app.scene.placing->pending_alignment.value().check.trusted());
  EXPECT_FALSE(app.messages.notice);
  ui.click("Apply");
  const Placement found = placement_of(app.scene, layer_id());
  EXPECT_NEAR(found.yaw_deg, 40.8, 0.5);
  EXPECT_LT(glm::distance(found.translate, Vec3(1.97f, 0.06f, 0.03f)), 0.08);
}

// Turned most of the way about its middle, the layer still lies 2 m from its place, along the length of the room.
TEST_F(RoomScans, corpus_TurnedMostOfTheWayTheSecondFindsItsPlace) {
  const Vec3 middle = app.scene.comparison_layers.at(0).store->bounds().centre();
  apply_layer_placement(app, layer_id(), {.yaw_deg = 35, .pivot = middle});
  ui.click("Align");
  finish_jobs();
  EXPECT_TRUE(app.scene.placing->pending_alignment.value().check.trusted());
  ui.click("Apply");
  const Placement found = placement_of(app.scene, layer_id());
  EXPECT_NEAR(found.yaw_deg, 40.8, 0.5);
  const Vec3 scanner(-app.scene.scene_origin);
  EXPECT_LT(glm::distance(transform_point(placement_matrix(found), scanner) - scanner, Vec3(1.97f, 0.06f, 0.03f)), 0.08)
      << "where the second scanner stood";
}

// A scan against a cropped copy of itself, shaken by a few millimetres, turned and moved: a fit is trusted exactly when
// it brings every point of the copy back to within two centimetres of where it was, whatever the overlap and the start.
TEST(ScanCopies, corpus_AFitIsTrustedOnlyWhereItIsRight) {
  const auto path = test::corpus_file("scenes/room_scan1.pcd");
  if (!path) GTEST_SKIP() << "no room scan";
  Progress progress;
  const PointCloud cloud = std::get<PointCloud>(must(load_file(*path, progress)));
  // About the scanner, which stands at the file's origin.
  std::vector<Vec3> scan;
  for (const PackedPoint& point : cloud.points) scan.emplace_back(cloud.world_position(point.pos));
  const RigidTransform motion{glm::angleAxis(to_radians(25.0f), Vec3(0, 0, 1)), {0.4f, -0.3f, 0}};
  for (const auto& [kept, start_degrees] : {std::pair(0.85f, -22.0f), {0.4f, 0.0f}, {0.4f, -22.0f}, {0.4f, -25.0f}}) {
    SCOPED_TRACE(fmt::format("{:.0f} % of the scan, turned back {}° first", kept * 100, start_degrees));
    std::vector<float> xs;
    for (const Vec3 point : scan) xs.push_back(point.x);
    std::ranges::sort(xs);
    const float cut = xs[static_cast<size_t>(kept * static_cast<float>(xs.size() - 1))];
    std::mt19937 random(7);
    std::normal_distribution<float> shake(0, 0.005f);
    std::vector<Vec3> truth, copy;
    for (const Vec3 point : scan) {
      if (point.x > cut) continue;
      truth.push_back(point + Vec3(shake(random), shake(random), shake(random)));
      copy.push_back(motion.apply(truth.back()));
    }
    const Vec3 middle = bounds_of(copy).centre();
    const Quat turn = glm::angleAxis(to_radians(start_degrees), Vec3(0, 0, 1));
    const RigidTransform start{turn, middle - turn * middle};
    const auto found = register_and_check(copy, scan, start, {}, progress).value();
    float worst = 0;
    for (size_t i = 0; i < copy.size(); ++i)
      worst = std::max(worst, glm::distance(found.registration.apply(copy[i]), truth[i]));
    EXPECT_EQ(found.check.trusted(), worst < 0.02f)
        << fmt::format("{:.3f} m off, restarted {:.4f} m further", worst, found.check.restart_shift);
  }
}

}  // namespace
}  // namespace qeb
