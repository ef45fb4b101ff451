#include "app/self_test/self_test.h"

#include "app/report/report_state.h"
#include "base/env.h"
#include "codec/image/image.h"
#include "os/file.h"
#include "os/process.h"
#include "support/building.h"
#include "ui/ui_test.h"

namespace qeb::test {
namespace {

// Gives the self-test a small building to open, also as a layer, with a panorama in it.
class SelfTest : public UiTest {
 protected:
  SelfTest() {
    std::string xyz;
    for (const Vec3 point : building()) xyz += fmt::format("{} {} {}\n", point.x, point.y, point.z);
    files.write(scan.filename(), xyz);
    files.write("pano_a.png", must(encode_png(std::vector<uint8_t>(4 * 2 * 4, 255), 4, 2)));
    files.write("pano-poses.csv", "0; pano_a.png; 0; 2; 2; 1.5; 1; 0; 0; 0\n");
  }

  // What the real program prints in a run of that length.
  std::string run_program_for(int seconds, std::vector<std::string> arguments) {
    const ScopedEnv length("QEB_CHAOS", std::to_string(seconds));
    const fs::path output = files / "output";
    arguments.insert(arguments.begin(), {"-c", R"(xvfb-run -a "$@" >"$0")", output, QEB_PROGRAM});
    const os::ProcessExit exit = must(os::ChildProcess::start({"sh", arguments}).value().finish());
    const std::string printed = must(os::read_file(output));
    EXPECT_EQ(exit.code, 0) << printed << exit.error_text;
    return printed;
  }

  // On a slow machine the first frame alone can use up a short run.
  std::string run_program(const std::vector<std::string>& arguments) {
    std::string printed = run_program_for(8, arguments);
    for (const int seconds : {30, 120}) {
      if (printed.contains("survived 0 ")) printed = run_program_for(seconds, arguments);
    }
    return printed;
  }

  const fs::path scan = files / "building.xyz";
  const ScopedEnv layer{"QEB_CHAOS_FILE", scan};
  const ScopedEnv panoramas{"QEB_CHAOS_PANOS", files.path()};
  const ScopedEnv temporary{"TMPDIR", files.path()};
};

TEST_F(SelfTest, TheProgramSurvivesOnTheDemoScene) {
  EXPECT_THAT(run_program({}), testing::ContainsRegex("CHAOS OK: seed [0-9a-z]+ — survived [1-9][0-9]* random"));
}

TEST_F(SelfTest, TheProgramSurvivesOnAFile) {
  const ScopedEnv seed("QEB_CHAOS_SEED", "+6");
  EXPECT_THAT(run_program({scan}), testing::ContainsRegex("CHAOS OK: seed [+]6 — survived [1-9][0-9]* random"));
}

// Without the 3D view to paint, far more actions fit in. QEB_CHAOS_SEED shifts the seeds, for longer runs by hand.
class UnpaintedSelfTest : public SelfTest, public testing::WithParamInterface<uint64_t> {
 protected:
  void open_building() {
    const auto wait_for_loader = [&] { ui.run_until([&] { return !app.loader.running(); }); };
    app.chaos->chaos_on = false;
    wait_for_loader();
    start_load(app, scan);
    wait_for_loader();
    app.chaos->chaos_on = true;
  }
};

bool reached_the_rare_actions(const ChaosCounters& count) {
  return std::min({count.panorama_entries, count.stations_attached, count.layers_opened, count.registrations,
                   count.reports, count.exports, count.relabel_checks}) > 0;
}

TEST_P(UnpaintedSelfTest, HoldsEveryInvariant) {
#ifdef QEB_SANITIZED
  constexpr uint32_t kLeastActions = 300;
#else
  constexpr uint32_t kLeastActions = 1000;
#endif
  constexpr uint32_t kMostActions = 5000;
  constexpr uint32_t kActionsPerPause = 10;
  const ScopedEnv endless("QEB_CHAOS", "inf");
  app.report->settings.rep_views = false;
  ChaosRun& run = *app.chaos;
  app.self_test = true;
  run.chaos_rng = (GetParam() + env::number<uint64_t>("QEB_CHAOS_SEED").value_or(0)) * 0x9e3779b97f4a7c15 | 1;

  while (run.chaos_actions < kLeastActions || !reached_the_rare_actions(run.counters)) {
    ASSERT_LT(run.chaos_actions, kMostActions);
    // Now and then a conversion replaces the building by a far larger cloud, on which everything takes long.
    if (app.scene.source_path != scan) open_building();
    // Frames are so quick here that hardly a job would live to see its end.
    if (run.chaos_actions % kActionsPerPause == 0) wait_for_job_threads(std::chrono::milliseconds(150));
    ui.frame();
  }
  fmt::print("{} actions\n", run.chaos_actions);
}

INSTANTIATE_TEST_SUITE_P(Seeds, UnpaintedSelfTest, testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace qeb::test
