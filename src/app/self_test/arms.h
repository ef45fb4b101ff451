#pragma once

// The actions of the self-test, called arms. One whose preconditions do not hold does nothing.

#include "app/app.h"
#include "app/self_test/self_test.h"
#include "base/panic.h"
#include "base/xorshift.h"

namespace qeb::chaos {

// What an arm works with. Draw once per statement: the order of draws is what makes a seed repeat.
struct Turn {
  App& app;
  SceneState& scene;
  ChaosRun& run;
  double now;

  uint64_t draw() { return xorshift64(run.chaos_rng); }
  size_t below(size_t count) { return draw() % count; }
  bool coin() { return draw() & 1; }
  bool on_or_off() { return !coin(); }

  // One of `count` values, `step` apart from `first` on.
  float stepped(float first, float step, size_t count) { return first + step * static_cast<float>(below(count)); }

  // "qeb-chaos-PID.EXTENSION" in the run's folder.
  fs::path file(std::string_view extension, std::string_view stem = "qeb-chaos") const;

  void checks_passed() { ++run.counters.relabel_checks; }
};

// An environment variable, if it is set to valid text.
std::optional<std::string> setting(const char* name);

template <class... Args>
void require(bool invariant, fmt::format_string<Args...> message, Args&&... args) {
  if (!invariant) panic(message, std::forward<Args>(args)...);
}

template <class Left, class Right, class... Args>
void require_equal(const Left& left, const Right& right, fmt::format_string<Args...> message, Args&&... args) {
  require(left == right, "{} (left: {}, right: {})", fmt::format(message, std::forward<Args>(args)...), left, right);
}

// view_arms.cpp
void choose_quality(Turn& turn);
void resize_points(Turn& turn);
void jolt_camera(Turn& turn);
void toggle_section(Turn& turn);
void toggle_item(Turn& turn);
void turn_up_axis(Turn& turn);
void choose_colours(Turn& turn);
void check_overlays(Turn& turn);

// analysis_arms.cpp
void segment(Turn& turn);
void classify(Turn& turn);
void toggle_voxels(Turn& turn);
void mesh_the_segments(Turn& turn);
void convert(Turn& turn);
void compare(Turn& turn);
void decompose(Turn& turn);
void measure_at_random(Turn& turn);
void trace_volume_and_analyse(Turn& turn);
void move_polygon_corner(Turn& turn);

// graph_arms.cpp
void check_scene_graph_or_mesh(Turn& turn);
void check_project_round_trip(Turn& turn);
// The checks of the project round trip, on the project that it opened, in the first frame after its source has come
// back and after each of its layers: before anything could change them.
void check_reopened_project(Turn& turn);

// file_arms.cpp
// Starts loading QEB_CHAOS_FILE as the layer, if it is set, no layer is there and the loader is free.
bool load_the_layer(Turn& turn);
void open_layer(Turn& turn);
void place_by_hand(Turn& turn);
void register_layer(Turn& turn);
// The checks of the registration action, on a result that has just been delivered, once for each result: placing or
// replacing either cloud drops a result long before the action is drawn again.
void check_delivered_registration(Turn& turn);
void visit_panoramas(Turn& turn);
void report(Turn& turn);
void export_scene(Turn& turn);

// review_arms.cpp
void click_components(Turn& turn);
void apply_paints(Turn& turn);
void check_clicks_and_mask(Turn& turn);
void check_box_selection(Turn& turn);
void check_lasso_selection(Turn& turn);
void check_selection_under_hiding(Turn& turn);
void check_grouping_sources(Turn& turn);

// class_arms.cpp
void check_added_classes(Turn& turn);
void check_class_layers_and_names(Turn& turn);
void check_baseline(Turn& turn);

}  // namespace qeb::chaos
