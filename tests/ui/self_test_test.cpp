#include "app/self_test/self_test.h"

#include <regex>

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

  struct Printed {
    std::string output;
    std::string errors;
  };

  // What the real program prints in a run of that length.
  Printed run_program_for(int seconds, std::vector<std::string> arguments) {
    const ScopedEnv length("QEB_CHAOS", std::to_string(seconds));
    const fs::path output = files / "output";
    const fs::path errors = files / "errors";
    arguments.insert(arguments.begin(),
                     {"-c", R"(errors=$1; shift; xvfb-run -a "$@" >"$0" 2>"$errors")", output, errors, QEB_PROGRAM});
    const os::ProcessExit exit = must(os::ChildProcess::start({"sh", arguments}).value().finish());
    Printed printed{must(os::read_file(output)), must(os::read_file(errors))};
    constexpr size_t kShownErrorBytes = 4000;
    EXPECT_EQ(exit.code, 0) << printed.output
                            << printed.errors.substr(printed.errors.size() -
                                                     std::min(printed.errors.size(), kShownErrorBytes));
    return printed;
  }

  // On a slow machine the first frame alone can use up a short run.
  Printed run_program(const std::vector<std::string>& arguments) {
    Printed printed = run_program_for(8, arguments);
    for (const int seconds : {30, 120}) {
      if (printed.output.contains("survived 0 ")) printed = run_program_for(seconds, arguments);
    }
    return printed;
  }

  const fs::path scan = files / "building.xyz";
  const ScopedEnv layer{"QEB_CHAOS_FILE", scan};
  const ScopedEnv panoramas{"QEB_CHAOS_PANOS", files.path()};
  const ScopedEnv temporary{"TMPDIR", files.path()};
};

TEST_F(SelfTest, TheProgramSurvivesOnTheDemoScene) {
  const ScopedEnv no_seed("QEB_CHAOS_SEED", std::nullopt);
  constexpr std::string_view kSummary =
      "CHAOS OK: seed default — survived [1-9][0-9]* random actions \\([0-9]+ panorama entries, [0-9]+ stations "
      "attached, [0-9]+ layers, [0-9]+ registrations, [0-9]+ reports, [0-9]+ exports, [0-9]+ relabel checks, [0-9]+ "
      "project round trips, [0-9]+ self-registrations\\)";
  EXPECT_THAT(run_program({}).output, testing::ContainsRegex(std::string(kSummary)));
}

// The trace names every action in turn, two to a frame.
TEST_F(SelfTest, TheProgramSurvivesOnAFileAndTracesEveryAction) {
  const ScopedEnv seed("QEB_CHAOS_SEED", "+6");
  const ScopedEnv trace("QEB_CHAOS_TRACE", "");
  const Printed printed = run_program({scan});
  std::smatch summary;
  ASSERT_TRUE(std::regex_search(printed.output, summary, std::regex("CHAOS OK: seed [+]6 — survived ([0-9]+) random")))
      << printed.output;
  const int actions = std::stoi(summary[1]);
  EXPECT_GT(actions, 0);
  EXPECT_EQ(actions % 2, 0);

  const std::regex arm_line(R"(\[chaos\] -> arm ([0-9]+) \(action ([0-9]+)\))");
  int traced = 0;
  for (auto line = std::sregex_iterator(printed.errors.begin(), printed.errors.end(), arm_line);
       line != std::sregex_iterator(); ++line) {
    EXPECT_LT(std::stoi((*line)[1]), 49);
    EXPECT_EQ(std::stoi((*line)[2]), ++traced);
  }
  EXPECT_EQ(traced, actions);
}

// Without the 3D view to paint, far more actions fit in. QEB_CHAOS_SEED shifts the seeds, for more runs by hand.
class UnpaintedSelfTest : public SelfTest, public testing::WithParamInterface<uint64_t> {
 protected:
  // The run begins on it, and comes back to it by itself whenever a conversion has replaced it.
  void open_building() {
#ifdef QEB_SANITIZED
    constexpr double kLoadSeconds = 900;
#else
    constexpr double kLoadSeconds = 120;
#endif
    start_load(app, scan);
    ui.run_until([&] { return !app.loader.running(); }, kLoadSeconds);
    app.chaos->chaos_on = true;
  }
};

// A registration of the building onto itself is checked only when the layer is there, neither cloud has been moved,
// and the registration ends before anything moves or replaces either cloud: a few times in a thousand actions, and
// not always within the few hundred that the sanitizers leave time for.
#ifdef QEB_SANITIZED
constexpr uint32_t kLeastActions = 300;
constexpr uint32_t kMostActions = 5000;
constexpr bool kSelfRegistrationIsRare = true;
#else
constexpr uint32_t kLeastActions = 1000;
constexpr uint32_t kMostActions = 10000;
constexpr bool kSelfRegistrationIsRare = false;
#endif

bool reached_the_rare_actions(const ChaosCounters& count) {
  return std::min({count.panorama_entries, count.stations_attached, count.layers_opened, count.registrations,
                   count.reports, count.exports, count.relabel_checks, count.project_round_trips,
                   kSelfRegistrationIsRare ? 1 : count.self_registrations}) > 0;
}

std::string counted(const ChaosRun& run) {
  const ChaosCounters& count = run.counters;
  return fmt::format(
      "{} actions ({} panorama entries, {} stations attached, {} layers, {} registrations, {} reports, {} exports, {} "
      "relabel checks, {} project round trips, {} self-registrations)",
      run.chaos_actions, count.panorama_entries, count.stations_attached, count.layers_opened, count.registrations,
      count.reports, count.exports, count.relabel_checks, count.project_round_trips, count.self_registrations);
}

// QEB_TEST_CHAOS_ACTIONS asks for longer runs by hand.
uint32_t least_actions() { return env::number<uint32_t>("QEB_TEST_CHAOS_ACTIONS").value_or(kLeastActions); }

TEST_P(UnpaintedSelfTest, HoldsEveryInvariant) {
  constexpr uint32_t kActionsPerPause = 10;
  const uint32_t least = least_actions();
  const uint32_t most = std::max(kMostActions, 2 * least);
  const ScopedEnv endless("QEB_CHAOS", "inf");
  app.report->settings.rep_views = false;
  ChaosRun& run = *app.chaos;
  app.self_test = true;
  run.chaos_rng = (GetParam() + env::number<uint64_t>("QEB_CHAOS_SEED").value_or(0)) * 0x9e3779b97f4a7c15 | 1;

  open_building();
  while (run.chaos_actions < least || !reached_the_rare_actions(run.counters)) {
    ASSERT_LT(run.chaos_actions, most) << "a rare action was never reached: " << counted(run);
    // Frames are so quick here that hardly a job would live to see its end.
    if (run.chaos_actions % kActionsPerPause == 0) wait_for_job_threads(std::chrono::milliseconds(150));
    ui.frame();
  }
  fmt::print("{}\n", counted(run));
}

INSTANTIATE_TEST_SUITE_P(Seeds, UnpaintedSelfTest, testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace qeb::test
