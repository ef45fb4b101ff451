#include "app/self_test/self_test.h"

#include "app/app_fixture.h"
#include "core/demo/demo_scene.h"
#include "os/file.h"

namespace qeb {
namespace {

using test::must;
using test::ScopedEnv;

constexpr uint64_t kDefaultSeed = 0x9e3779b97f4a7c15;

TEST(SelfTestSettings, AnyTextSwitchesTheModeOn) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, false}, {"", true}, {"0", true}, {"-5", true}, {"abc", true}, {"2.5", true}, {"\xff", false},
  };
  for (const auto& [value, on] : cases) {
    const ScopedEnv chaos("QEB_CHAOS", value);
    EXPECT_EQ(ChaosRun().chaos_on, on) << value.value_or("unset");
  }
}

TEST(SelfTestSettings, TheSeedIsAnUnsignedDecimalMadeOdd) {
  const std::pair<std::optional<std::string>, uint64_t> cases[] = {
      {std::nullopt, kDefaultSeed},
      {"0", 1},
      {"+8", 9},
      {"41", 41},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", kDefaultSeed},
      {"-1", kDefaultSeed},
      {"", kDefaultSeed},
      {" 8", kDefaultSeed},
      {"8 ", kDefaultSeed},
      {"0x10", kDefaultSeed},
      {"++8", kDefaultSeed},
  };
  for (const auto& [value, state] : cases) {
    const ScopedEnv seed("QEB_CHAOS_SEED", value);
    EXPECT_EQ(ChaosRun().chaos_rng, state) << value.value_or("unset");
  }
}

class SelfTestRun : public test::AppTest {
 protected:
  // A run as QEB_CHAOS and QEB_CHAOS_SEED now say, that has not taken its first step.
  ChaosRun& new_run() {
    *app.chaos = ChaosRun();
    return *app.chaos;
  }

  const ScopedEnv temporary{"TMPDIR", folder.path()};
};

TEST_F(SelfTestRun, TheFirstStepOnlySetsTheDeadline) {
  install(test::make_cloud(500, [](size_t i) { return Vec3(i % 25, i / 25, 0); }));
  const std::pair<std::string, double> cases[] = {
      {"", 30},   {"0", 30},    {"-5", 30}, {"abc", 30},        {"nan", 30},
      {" 2", 30}, {"2.5", 2.5}, {"+4", 4},  {"inf", kInfinity},
  };
  for (const auto& [value, seconds] : cases) {
    const ScopedEnv chaos("QEB_CHAOS", value);
    ChaosRun& run = new_run();
    const uint64_t state = run.chaos_rng;
    const OrbitCamera camera = app.view.camera;

    chaos_step(app, 100);
    EXPECT_EQ(run.chaos_deadline, 100 + seconds) << value;
    EXPECT_EQ(run.chaos_actions, 0u);
    EXPECT_EQ(run.chaos_rng, state);
    EXPECT_EQ(app.view.camera.yaw, camera.yaw);
    EXPECT_EQ(app.view.camera.pitch, camera.pitch);
    // The run's files go to a folder of its own.
    EXPECT_EQ(run.folder.parent_path(), folder.path());
    EXPECT_TRUE(fs::is_directory(run.folder));
  }
}

TEST_F(SelfTestRun, EveryLaterStepTakesTwoActions) {
  install(test::make_cloud(500, [](size_t i) { return Vec3(i % 25, i / 25, 0); }));
  const ScopedEnv chaos("QEB_CHAOS", "inf");
  ChaosRun& run = new_run();
  chaos_step(app, 0);
  for (uint32_t step = 1; step <= 20; ++step) {
    chaos_step(app, step);
    EXPECT_EQ(run.chaos_actions, 2 * step);
  }
  cancel_all_jobs();
}

TEST_F(SelfTestRun, TheDemoOpensOnlyWhenNothingIsLoadedOrLoading) {
  const ScopedEnv chaos("QEB_CHAOS", "5");
  must(os::write_file(folder / "row.xyz", "0 0 0\n1 0 0\n2 0 0\n"));
  start_load(app, folder / "row.xyz");
  new_run();
  chaos_step(app, 0);
  EXPECT_TRUE(app.scene.items.empty());
  finish_jobs([&] { poll_loader(app, 0); });

  App fresh(device, gpu::Format::Rgba8Unorm);
  *fresh.chaos = ChaosRun();
  chaos_step(fresh, 0);
  ASSERT_FALSE(fresh.scene.items.empty());
  EXPECT_EQ(fresh.scene.items.front().name, demo_dataset_name(DemoScene::TerrainCity));
}

}  // namespace
}  // namespace qeb
