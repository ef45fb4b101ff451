#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/placing/alignment.h"
#include "app/placing/placing.h"
#include "app/project/project.h"
#include "app/review/components.h"
#include "app/review/review_state.h"
#include "app/self_test/arms.h"
#include "core/demo/demo_scene.h"
#include "os/file.h"
#include "support/building.h"

namespace qeb {
namespace {

using test::must;
using test::ScopedEnv;

struct Panicked {
  std::string message;
};

// The message of the panic that `arm` raised, or none. The panic unwinds instead of ending the process.
template <class Arm>
std::optional<std::string> panic_of(Arm arm) {
  set_panic_hook([](std::string_view message) { throw Panicked{std::string(message)}; });
  std::optional<std::string> message;
  try {
    arm();
  } catch (const Panicked& panicked) {
    message = panicked.message;
  }
  set_panic_hook(nullptr);
  return message;
}

// Each check of an arm is broken in turn, and must fire with its own message.
class SelfTestArms : public test::AppTest {
 protected:
  SelfTestArms() { app.chaos->folder = folder.path(); }

  chaos::Turn turn() { return {app, app.scene, *app.chaos, 0}; }

  // Runs the arm and returns the message of its panic, if it raised one.
  std::optional<std::string> run(void (*arm)(chaos::Turn&)) {
    return panic_of([&] {
      chaos::Turn now = turn();
      arm(now);
    });
  }

  const ChaosCounters& count() const { return app.chaos->counters; }

  // An endless self-test of the app, which keeps its temporary files in the test's folder while it lives.
  struct EndlessRun {
    explicit EndlessRun(SelfTestArms& test) : temporary("TMPDIR", test.folder.path()) {
      *test.app.chaos = ChaosRun();
      test.app.self_test = true;
    }
    ScopedEnv chaos{"QEB_CHAOS", "inf"};
    ScopedEnv temporary;
  };

  // Arm 25 with a generator whose next draw does, or does not, reopen the project.
  std::optional<std::string> save_project_of_arm(bool reopens) {
    uint64_t seed = 1;
    for (uint64_t next = seed; (xorshift64(next) & 1) == reopens; next = seed += 2) {
    }
    app.chaos->chaos_rng = seed;
    return run(chaos::check_project_round_trip);
  }

  fs::path building_file() {
    std::string xyz;
    for (const Vec3 point : test::building()) xyz += fmt::format("{} {} {}\n", point.x, point.y, point.z);
    return folder.write("building.xyz", xyz);
  }
};

// Three level slabs that stand apart, too few components for the arm to paint and remove a class under them.
PointCloud three_slabs() {
  constexpr size_t kSide = 40;
  return test::make_cloud(3 * kSide * kSide, [](size_t i) {
    const size_t slab = i / (kSide * kSide);
    const size_t at = i % (kSide * kSide);
    return Vec3(slab * 4.0f + (at % kSide) * 0.05f, (at / kSide) * 0.05f, slab * 0.1f);
  });
}

TEST_F(SelfTestArms, AddedClassesFindAHistogramOutOfStepWithTheLabels) {
  install(three_slabs());
  start_decompose_job(app, GroupingSource{});
  finish_jobs([&] { poll_decomposition(app); });
  ASSERT_TRUE(app.scene.review->open_grid());
  ASSERT_LT(app.scene.review->grid->size(), 4u);

  Labels& labels = app.scene.labels;
  const Taxonomy vocabulary = app.settings.taxonomy;
  std::vector<uint8_t> classes(app.scene.point_count(), 7);
  classes[0] = 0;
  classes[1] = classes[2] = 2;
  using Break = void (*)(std::vector<uint64_t>&);
  const std::pair<Break, std::optional<std::string>> cases[] = {
      {[](std::vector<uint64_t>&) {}, std::nullopt},
      {[](std::vector<uint64_t>& counts) { counts.pop_back(); }, "class_counts is 7 wide for a 12-class vocabulary"},
      {[](std::vector<uint64_t>& counts) { counts[2] += 5000; }, "the histogram counts more points than the cloud has"},
      {[](std::vector<uint64_t>& counts) { --counts[7], ++counts[2]; },
       "the histogram counts 3 points of class 2 where the labels hold 2"},
  };
  for (const auto& [damage, message] : cases) {
    app.settings.taxonomy = vocabulary;
    labels.set_classes(share(classes));
    damage(labels.class_counts);
    const uint64_t checks = count().relabel_checks;
    EXPECT_EQ(run(chaos::check_added_classes), message);
    EXPECT_EQ(count().relabel_checks, checks + !message);
  }
}

TEST_F(SelfTestArms, ClassNamesFindAnOverrideOutsideTheTemplate) {
  install(three_slabs());
  const Taxonomy vocabulary = app.settings.taxonomy;
  const std::string escaped = "an override escaped the template range it is keyed against";
  const std::pair<uint8_t, std::optional<std::string>> cases[] = {
      {2, std::nullopt}, {9, std::nullopt}, {10, escaped}, {200, escaped}};  // The indoor template has ten classes.
  for (const auto& [overridden, message] : cases) {
    app.settings.taxonomy = vocabulary;
    app.settings.taxonomy.overrides.push_back({overridden, "Plinth", {1, 2, 3}});
    EXPECT_EQ(run(chaos::check_class_layers_and_names), message) << int(overridden);
  }
}

TEST_F(SelfTestArms, ARegistrationOfAFileOntoItselfMustStayPut) {
  const fs::path file = building_file();
  load(file);
  load(file, LoadAs::Layer);
  ASSERT_EQ(app.scene.comparison_layers.size(), 1u);
  EXPECT_EQ(run(chaos::register_layer), std::nullopt);
  finish_jobs([&] { poll_alignment(app); });
  const std::optional<AlignmentResult>& result = app.scene.placing->pending_alignment;
  ASSERT_TRUE(result);
  const AlignmentResult found = *result;

  using Break = void (*)(AlignmentResult&);
  const std::pair<Break, std::optional<std::string>> cases[] = {
      {[](AlignmentResult&) {}, std::nullopt},
      {[](AlignmentResult& moved) { moved.translation.x = 1; }, "a cloud registered onto ITSELF moved 1.0000 m"},
      {[](AlignmentResult& poor) { poor.inlier_fraction = 0.5f; }, "self-registration matched only 0.50 of its points"},
      {[](AlignmentResult& lost) { lost.rotation.w = kNan; }, "registration produced a non-finite transform"},
  };
  for (const auto& [damage, message] : cases) {
    app.scene.placing->pending_alignment = found;
    damage(*app.scene.placing->pending_alignment);
    app.chaos->registration_checked = false;  // As for a result just delivered.
    const uint64_t checked = count().self_registrations;
    EXPECT_EQ(run(chaos::register_layer), message);
    EXPECT_EQ(count().self_registrations, checked + !message);
  }
}

// Placing or replacing either cloud drops the result, so it is checked in the first frame after it arrives, and once.
TEST_F(SelfTestArms, ADeliveredRegistrationIsCheckedBeforeTheNextAction) {
  const EndlessRun endless(*this);
  const fs::path file = building_file();
  load(file);
  load(file, LoadAs::Layer);
  chaos_step(app, 0);
  const auto register_and_wait = [&] {
    ASSERT_EQ(run(chaos::register_layer), std::nullopt);
    finish_jobs([&] { poll_alignment(app); });
    ASSERT_TRUE(app.scene.placing->pending_alignment);
  };

  register_and_wait();
  app.scene.placing->pending_alignment->translation.x = 1;
  EXPECT_EQ(panic_of([&] { chaos_step(app, 1); }), "a cloud registered onto ITSELF moved 1.0000 m");
  discard_alignment_result(app);

  register_and_wait();
  EXPECT_EQ(run(chaos::check_delivered_registration), std::nullopt);
  EXPECT_EQ(run(chaos::check_delivered_registration), std::nullopt);
  EXPECT_EQ(run(chaos::register_layer), std::nullopt);  // Applies or discards it.
  EXPECT_FALSE(app.scene.placing->pending_alignment);
  EXPECT_EQ(count().self_registrations, 1u);
  cancel_all_jobs();
}

TEST_F(SelfTestArms, OnlyAFileMakesAProject) {
  open_demo_scene(app, DemoScene::TerrainCity, 0);
  finish_jobs([&] { poll_loader(app, 0); });
  EXPECT_EQ(run(chaos::check_project_round_trip), std::nullopt);
  EXPECT_FALSE(os::is_regular_file(turn().file("qebproj")));

  load(building_file());
  EXPECT_EQ(run(chaos::check_project_round_trip), std::nullopt);
  EXPECT_TRUE(os::is_regular_file(turn().file("qebproj")));
  finish_jobs([&] { poll_loader(app, 0); });
}

// A round trip counts only once the project is back, with every label, class and placement that was saved.
TEST_F(SelfTestArms, ARoundTripFindsWhatDidNotComeBack) {
  const fs::path file = building_file();
  load(file);
  load(file, LoadAs::Layer);
  SceneState& scene = app.scene;
  std::vector<uint32_t> segments(scene.point_count());
  for (size_t i = 0; i < segments.size(); ++i) segments[i] = i % 7;
  scene.labels.set_segments(share(segments), 7);
  scene.labels.set_classes(share(std::vector<uint8_t>(segments.begin(), segments.end())));
  scene.labels.class_kind = app.settings.class_variant = ClassModel::OutdoorLidar;
  scene.labels.class_layers.set_hidden(3, true);
  apply_layer_placement(app, scene.items[0].id, {.translate = {1, 0, 0}, .yaw_deg = 5});
  apply_layer_placement(app, scene.items[1].id, {.translate = {0, 2, 0}, .yaw_deg = 30});
  const SceneState* reopened = &app.scene;
  const auto primary = [&] { return reopened->items.at(0).id; };

  const auto save = [&](bool reopens) { EXPECT_EQ(save_project_of_arm(reopens), std::nullopt); };
  save(false);
  EXPECT_EQ(run(chaos::check_reopened_project), std::nullopt);
  EXPECT_EQ(count().project_round_trips, 0u) << "saved and not opened";

  const std::string building = must(os::read_file(file));
  must(os::write_file(file, "not a scan"));
  save(true);
  finish_jobs([&] { poll_loader(app, 0); });
  EXPECT_TRUE(app.messages.status_line.starts_with("Failed to load")) << app.messages.status_line;
  must(os::write_file(file, building));
  EXPECT_EQ(run(chaos::check_reopened_project), std::nullopt);
  EXPECT_EQ(count().project_round_trips, 0u) << "its source failed to load";

  using Break = std::function<void()>;
  const std::pair<Break, std::optional<std::string>> cases[] = {
      {[] {}, std::nullopt},
      {[&] { app.scene.labels.set_segments(share(std::vector<uint32_t>(segments.size(), 1)), 7); },
       "a reopened project holds other segments than it saved"},
      {[&] { app.scene.labels.class_labels = nullptr; }, "a reopened project holds other classes than it saved"},
      {[&] { app.scene.labels.class_kind = ClassModel::Indoor; },
       "a reopened project's classes are of another model (left: indoor, right: outdoor-lidar)"},
      {[&] { app.settings.class_variant = ClassModel::PowerlineDev; },
       "the chosen model is not the one that made the reopened classes (left: powerline-dev, right: outdoor-lidar)"},
      {[&] { app.scene.labels.class_layers.set_hidden(3, false); },
       "a reopened project hides or locks other classes than it saved"},
      {[&] { app.scene.layer_placements.at(primary()).yaw_deg = 6; },
       "the primary cloud came back from a project moved 1.000, 0.000, 0.000 m · yaw 6.00° where it was saved moved "
       "1.000, 0.000, 0.000 m · yaw 5.00°"},
      {[&] { app.scene.layer_placements.erase(app.scene.comparison_layers.at(0).item_id); },
       fmt::format("the layer {} came back not moved where it was saved moved 0.000, 2.000, 0.000 m · yaw 30.00°",
                   file)},
  };
  for (const auto& [damage, message] : cases) {
    const uint64_t trips = count().project_round_trips;
    save(true);
    finish_jobs([&] { poll_loader(app, 0); });
    ASSERT_EQ(app.scene.comparison_layers.size(), 1u);
    damage();
    EXPECT_EQ(run(chaos::check_reopened_project), message);
    EXPECT_EQ(count().project_round_trips, trips + !message);
    app.chaos->reopening.reset();
    // What the next round trip saves.
    app.settings.class_variant = app.scene.labels.class_kind = ClassModel::OutdoorLidar;
    app.scene.labels.set_segments(share(segments), 7);
    app.scene.labels.set_classes(share(std::vector<uint8_t>(segments.begin(), segments.end())));
    app.scene.labels.class_layers.set_hidden(3, true);
    apply_layer_placement(app, primary(), {.translate = {1, 0, 0}, .yaw_deg = 5});
    apply_layer_placement(app, app.scene.comparison_layers.at(0).item_id, {.translate = {0, 2, 0}, .yaw_deg = 30});
  }
}

// Labels that a project saved from its whole file cannot bind again are a fault; those of a preview never bind.
TEST_F(SelfTestArms, ARoundTripKnowsWhichLabelsCanComeBack) {
  const fs::path file = building_file();
  const std::vector<Vec3> building = test::building();
  const auto sample = [&](size_t every) {
    return test::make_cloud(building.size() / every, [&](size_t i) { return building[i * every]; });
  };
  const auto label = [&] {
    app.scene.labels.set_segments(share(std::vector<uint32_t>(app.scene.point_count(), 0)), 1);
  };
  // What a load cancelled after its preview leaves.
  install_dataset(app, must(make_dataset("building.xyz", sample(4))), 0, {.source_path = file, .is_preview = true});
  label();
  EXPECT_EQ(save_project_of_arm(true), std::nullopt);
  finish_jobs([&] { poll_loader(app, 0); });
  ASSERT_FALSE(app.scene.is_preview);
  EXPECT_EQ(run(chaos::check_reopened_project), std::nullopt);
  EXPECT_EQ(count().project_round_trips, 0u);

  label();
  std::string fewer;
  for (size_t i = 0; i < building.size(); i += 2)
    fewer += fmt::format("{} {} {}\n", building[i].x, building[i].y, building[i].z);
  must(os::write_file(file, fewer));
  EXPECT_EQ(save_project_of_arm(true), std::nullopt);
  finish_jobs([&] { poll_loader(app, 0); });
  EXPECT_THAT(run(chaos::check_reopened_project).value_or(""),
              testing::StartsWith("a reopened project did not take back its labels: The source file has changed"));
}

TEST_F(SelfTestArms, TheRunComesBackToItsFileAfterAConversion) {
  const EndlessRun endless(*this);
  const fs::path file = building_file();
  load(file);
  chaos_step(app, 0);
  install(three_slabs());
  ASSERT_FALSE(app.scene.source_path);

  chaos_step(app, 1);
  EXPECT_TRUE(app.loader.running());
  EXPECT_EQ(app.loader.load_path, file);
  finish_jobs([&] { poll_loader(app, 1); });
  ASSERT_EQ(app.scene.source_path, file);

  const ScopedEnv layer("QEB_CHAOS_FILE", file);
  chaos_step(app, 2);
  EXPECT_TRUE(app.loader.running() && app.loader.loading_as_layer) << "the layer that the conversion dropped";
  EXPECT_EQ(count().layers_opened, 1u) << "its opening takes the place of the arm's, which finds a layer there";
  cancel_all_jobs();
}

// A project reopens its file by the absolute path, which is no departure from the file named relative to the folder.
TEST_F(SelfTestArms, AProjectOfTheFileIsNoDepartureFromIt) {
  const EndlessRun endless(*this);
  const fs::path file = building_file();
  struct InFolder {
    const fs::path started_in = fs::current_path();
    explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(started_in); }
  } const here(folder.path());
  load(file.filename());
  chaos_step(app, 0);
  const fs::path project = folder.path() / "building.qebproj";
  save_project(app, project);
  open_project(app, project);
  finish_jobs([&] { poll_loader(app, 0); });
  ASSERT_EQ(app.scene.source_path, file);

  chaos_step(app, 1);
  EXPECT_FALSE(app.loader.running() && app.loader.load_path == file.filename()) << "the file loaded again";
  cancel_all_jobs();
}

}  // namespace
}  // namespace qeb
