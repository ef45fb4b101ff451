#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/load/load_job.h"
#include "app/project/project.h"
#include "app/scene/layers.h"
#include "fixtures/las_writer.h"
#include "os/file.h"

namespace qeb {
namespace {

using testing::StartsWith;
using Loading = test::AppTest;

TEST_F(Loading, AFileBecomesTheSceneAndReopensFromItsCache) {
  const fs::path path = folder.write("site.xyz", "500000 4000000 10\n500004 4000002 12\n");
  load(path);
  EXPECT_EQ(app.messages.status_line, "Loaded site.xyz — 2 points.");
  EXPECT_EQ(app.scene.source_path, path);
  EXPECT_FALSE(app.scene.store->points.is_mapped());
  load(path);
  EXPECT_TRUE(app.scene.store->points.is_mapped());
  EXPECT_EQ(app.scene.items.size(), 1u);
}

TEST_F(Loading, AFailedLoadLeavesTheSceneAndItsLabels) {
  const fs::path good = folder.write("good.xyz", "1 2 3\n");
  load(good);
  app.scene.labels.set_classes(share<uint8_t>({4}));

  load(folder.write("cancelled/bad.las", "not a scan"));
  EXPECT_FALSE(app.messages.notice) << "the user is asked first";
  confirm_pending_action(app);
  finish_jobs([&] { poll_loader(app, 0); });
  EXPECT_THAT(app.messages.notice.value().text, StartsWith("Failed to load: "));
  EXPECT_EQ(app.scene.source_path, good);
  EXPECT_TRUE(app.scene.labels.class_labels);

  load("report.docx");
  EXPECT_EQ(app.messages.status_line, "Unsupported file type: report.docx");
}

TEST_F(Loading, AnOpenOverUnsavedLabelsAsksEachTimeAndACancelKeepsTheScene) {
  const fs::path path = folder.write("next.xyz", "1 2 3\n");
  install(test::clustered_cloud(10));
  app.scene.labels.set_segments(share(std::vector<uint32_t>(10)), 1);
  for (int asked = 0; asked < 2; ++asked) {
    load(path);
    EXPECT_TRUE(app.scene.confirmations.pending_action);
    decline_pending_action(app);
    EXPECT_EQ(app.scene.point_count(), 10u);
    EXPECT_TRUE(app.scene.labels.segment_labels);
  }
}

TEST_F(Loading, TheSelfTestIsNeverAsked) {
  app.self_test = true;
  const auto label = [&] {
    app.scene.labels.set_segments(share(std::vector<uint32_t>(app.scene.point_count())), 1);
    ASSERT_TRUE(has_unsaved_changes(app));
  };
  install(test::clustered_cloud(10));
  label();
  load(folder.write("next.xyz", "1 2 3\n"));
  EXPECT_EQ(app.scene.point_count(), 1u);
  label();
  open_demo_scene(app, DemoScene::IndoorRoom, 0);
  EXPECT_FALSE(app.scene.source_path);
  label();
  quit(app);
  EXPECT_TRUE(app.quit_approved);
  EXPECT_FALSE(app.scene.confirmations.pending_action);
}

TEST_F(Loading, LayersJoinInTheScenesCoordinates) {
  load(folder.write("site.xyz", "500000 4000000 10\n500004 4000002 12\n"));
  const fs::path cloud = folder.write("layer.xyz", "500100.001 4000000 10\n500101 4000001 11\n");
  for (int cached = 0; cached < 2; ++cached) {
    load(cloud, LoadAs::Layer);
    const PointStore& layer = *app.scene.comparison_layers.back().store;
    const Vec3 first = layer.points.slice()[0].pos;
    EXPECT_NEAR(app.scene.scene_origin.x + first.x, 500100.001, 1e-4);
    EXPECT_EQ(layer.bounds_min, first);
  }
  EXPECT_EQ(app.scene.scene_bounds.size().x, 101);

  load(folder.write("wall.obj", "v 500000 4000000 0\nv 500008 4000000 0\nv 500000 4000000 8\nf 1 2 3\n"),
       LoadAs::Layer);
  EXPECT_EQ(app.messages.status_line, "Added layer wall.obj — 200,000 points.");
  EXPECT_EQ(app.scene.comparison_layers.back().mesh->positions[1], Vec3(6, -1, -11));
}

TEST_F(Loading, ANewSceneEndsTheJobsOfTheOld) {
  install(test::clustered_cloud(10));
  JobSlot<int> witness;
  std::atomic<bool> stopped = false;
  witness.start("qeb-test", [&](Progress& progress) {
    while (!progress.cancelled()) std::this_thread::yield();
    stopped = true;
    return 0;
  });
  static_cast<JobHandle&>(app.scene.jobs.surface) = std::move(witness);
  install(test::clustered_cloud(10));
  EXPECT_FALSE(any_job_running());
  ASSERT_TRUE(wait_for_job_threads(std::chrono::seconds(60)));
  EXPECT_TRUE(stopped);
}

TEST_F(Loading, OnlyAFirstReadOfASceneShowsPreviews) {
  const fs::path path = folder / "large.las";
  test::must(os::write_file(path, fixtures::write_grid_las()));
  const test::ScopedEnv small_previews("QEB_PREVIEW_PTS", "500");

  const auto previews_of_a_load = [&] {
    auto [sender, receiver] = make_channel<LoadedDataset>();
    Progress progress;
    const auto loaded = load_dataset_thread(path, "large.las", sender, progress);
    EXPECT_EQ(test::must(loaded).count(), fixtures::kGridLasPoints);
    size_t previews = 0;
    while (receiver.try_receive()) ++previews;
    return previews;
  };
  EXPECT_EQ(previews_of_a_load(), 2u);
  EXPECT_EQ(previews_of_a_load(), 0u) << "the index is in the cache now";

  load(folder.write("site.xyz", "1 2 3\n"));
  start_load(app, path, LoadAs::Layer);
  EXPECT_FALSE(app.loader.previews);
  finish_jobs([&] { poll_loader(app, 0); });
}

TEST_F(Loading, TheBarKeepsWhatThePreviewsFilled) {
  const fs::path path = folder / "large.las";
  test::must(os::write_file(path, fixtures::write_grid_las()));
  const test::ScopedEnv small_previews("QEB_PREVIEW_PTS", "500");
  const test::ScopedEnv out_of_core("QEB_RAM_BUDGET_MB", "0");
  // Another build of the file holds the load after its previews.
  const os::File other_build = test::must(os::File::open(path));
  ASSERT_TRUE(other_build.try_lock());

  auto [sender, receiver] = make_channel<LoadedDataset>();
  Progress progress;
  std::jthread load([&, sender = std::move(sender)] { std::ignore = load_dataset_thread(path, "", sender, progress); });
  EXPECT_TRUE(receiver.receive() && receiver.receive());
  while (progress.stage == LoadStage::Previewing) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Decoding is a third of a preview, and the second preview adds to the first.
  EXPECT_GT(progress.fraction(), 1.0f / 3);
  progress.cancel = true;
}

TEST(ViewSphere, IgnoresStrayPoints) {
  std::vector<Vec3> sample(200);
  for (size_t i = 0; i < sample.size(); ++i) sample[i] = Vec3(i % 11, 0, 0);
  sample[0] = Vec3(1e6);
  sample[1] = Vec3(kNan);
  const ViewSphere sphere = robust_view_sphere(sample, {});
  EXPECT_EQ(sphere.centre, Vec3(5, 0, 0));
  EXPECT_EQ(sphere.radius, 5);
}

}  // namespace
}  // namespace qeb
