#include "app/self_test/self_test.h"

#include <cstdio>

#include "app/scene/install.h"
#include "app/self_test/arms.h"
#include "base/env.h"
#include "base/log.h"
#include "base/text.h"
#include "os/file.h"
#include "os/process.h"

namespace qeb {
namespace chaos {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint64_t kDefaultSeed = 0x9e3779b97f4a7c15;
constexpr double kDefaultSeconds = 30;
constexpr int kActionsPerFrame = 2;

template <bool Prefs::* kSwitch>
void flip(Turn& turn) {
  turn.app.settings.*kSwitch ^= true;
}

using Arm = void (*)(Turn&);

// A trace names an arm by its position here, and a seed repeats only while the order stays.
constexpr Arm kArms[] = {
    flip<&Prefs::show_grid>,
    flip<&Prefs::edl_enabled>,
    flip<&Prefs::surface_recon>,
    [](Turn& turn) { turn.app.view.fly_mode ^= true; },
    flip<&Prefs::surfels_on>,
    flip<&Prefs::fx_shading>,
    flip<&Prefs::fx_infill>,
    choose_quality,
    resize_points,
    jolt_camera,
    // 10
    [](Turn& turn) { frame_scene(turn.app); },
    segment,
    classify,
    [](Turn& turn) { toggle_overlay(turn.app, LabelOverlay::Segments); },
    [](Turn& turn) { toggle_overlay(turn.app, LabelOverlay::Classes); },
    toggle_voxels,
    [](Turn& turn) { turn.app.settings.voxel_res = kVoxelResRange.min + turn.below(400); },
    toggle_section,
    [](Turn& turn) { turn.app.windows.measure ^= true; },
    measure_at_random,
    // 20
    mesh_the_segments,
    toggle_item,
    turn_up_axis,
    convert,
    check_scene_graph_or_mesh,
    check_project_round_trip,
    place_by_hand,
    choose_colours,
    compare,
    visit_panoramas,
    // 30
    trace_volume_and_analyse,
    move_polygon_corner,
    [](Turn&) { cancel_all_jobs(); },
    decompose,
    click_components,
    apply_paints,
    open_layer,
    register_layer,
    report,
    export_scene,
    // 40
    check_clicks_and_mask,
    check_box_selection,
    check_added_classes,
    check_overlays,
    check_lasso_selection,
    check_class_layers_and_names,
    check_grouping_sources,
    check_selection_under_hiding,
    check_baseline,
};

bool chaos_trace_enabled() {
  static const bool enabled = setting("QEB_CHAOS_TRACE").has_value();
  return enabled;
}

// Restarts the stopwatch, and returns its milliseconds if it had run for longer than `limit`.
std::optional<double> lap_over(std::optional<Clock::time_point>& stopwatch, Clock::duration limit) {
  const Clock::time_point now = Clock::now();
  const Clock::duration lap = now - std::exchange(stopwatch, now).value_or(now);
  return lap > limit ? std::optional(std::chrono::duration<double, std::milli>(lap).count()) : std::nullopt;
}

void trace_frame(ChaosRun& run) {
  if (const auto ms = lap_over(run.chaos_frame_time, 400ms)) log::plain("[chaos] FRAME {:.0f} ms", *ms);
}

void trace_arm(ChaosRun& run, size_t arm) {
  const size_t previous = std::exchange(run.chaos_last_arm, arm);
  if (const auto ms = lap_over(run.chaos_arm_start, 250ms)) log::plain("[chaos] arm {} took {:.0f} ms", previous, *ms);
  log::plain("[chaos] -> arm {} (action {})", arm, run.chaos_actions);
}

void begin_run(Turn& turn) {
  const double seconds = env::number<double>("QEB_CHAOS").value_or(0);
  turn.run.chaos_deadline = turn.now + (seconds > 0 ? seconds : kDefaultSeconds);

  const auto folder = os::create_temporary_directory("qeb-chaos-");
  if (!folder) panic("the self-test has no folder for its files: {}", folder.error().chain());
  turn.run.folder = *folder;

  turn.run.home_file = turn.scene.source_path;
  if (turn.scene.items.empty() && !turn.app.loader.running()) {
    open_demo_scene(turn.app, DemoScene::TerrainCity, turn.now);
  }
}

// Jobs may still be at work, so no destructor may run.
[[noreturn]] void end_run(const ChaosRun& run) {
  const ChaosCounters& count = run.counters;
  fmt::print(
      "CHAOS OK: seed {} — survived {} random actions ({} panorama entries, {} stations attached, {} layers, {} "
      "registrations, {} reports, {} exports, {} relabel checks, {} project round trips, {} self-registrations)\n",
      setting("QEB_CHAOS_SEED").value_or("default"), run.chaos_actions, count.panorama_entries, count.stations_attached,
      count.layers_opened, count.registrations, count.reports, count.exports, count.relabel_checks,
      count.project_round_trips, count.self_registrations);
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}

// A conversion makes the scene a cloud that no file holds, on which neither a project nor a registration onto itself
// can be made; the run goes back to its file once the loader is free, and then opens the layer that the conversion
// dropped. A project names its file by the absolute path, which is the same file as one named relative to here.
void stay_on_home_file(Turn& turn) {
  const std::optional<fs::path>& source = turn.scene.source_path;
  std::optional<fs::path>& home = turn.run.home_file;
  if (!home) home = source;
  if (!home || turn.app.loader.running()) return;
  if (!source || os::absolute_path(*source) != os::absolute_path(*home)) {
    start_load(turn.app, *home);
    turn.run.coming_home = true;
  } else if (std::exchange(turn.run.coming_home, false)) {
    // In place of arm 36, which would find it there from now on.
    turn.run.counters.layers_opened += load_the_layer(turn);
  }
}

void take_actions(Turn& turn) {
  check_delivered_registration(turn);
  check_reopened_project(turn);
  stay_on_home_file(turn);

  OrbitCamera& camera = turn.app.view.camera;
  camera.yaw += 0.03f;
  camera.pitch = std::clamp(camera.pitch + 0.004f, -1.4f, 1.4f);

  for (int i = 0; i < kActionsPerFrame; ++i) {
    ++turn.run.chaos_actions;
    const size_t arm = turn.below(std::size(kArms));
    if (chaos_trace_enabled()) trace_arm(turn.run, arm);
    kArms[arm](turn);
  }
  turn.draw();
}

}  // namespace

std::optional<std::string> setting(const char* name) {
  const auto value = env::text(name);
  return value && is_valid_utf8(*value) ? value : std::nullopt;
}

fs::path Turn::file(std::string_view extension, std::string_view stem) const {
  return run.folder / fmt::format("{}-{}.{}", stem, os::process_id(), extension);
}

}  // namespace chaos

ChaosRun::ChaosRun()
    : chaos_on(chaos::setting("QEB_CHAOS")),
      chaos_rng(env::number<uint64_t>("QEB_CHAOS_SEED").value_or(chaos::kDefaultSeed) | 1) {}

void chaos_step(App& app, double now) {
  if (!app.chaos->chaos_on) return;
  chaos::Turn turn{app, app.scene, *app.chaos, now};
  if (!turn.run.chaos_deadline) return chaos::begin_run(turn);
  if (chaos::chaos_trace_enabled()) chaos::trace_frame(turn.run);
  if (now >= *turn.run.chaos_deadline) chaos::end_run(turn.run);
  chaos::take_actions(turn);
}

}  // namespace qeb
