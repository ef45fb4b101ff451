#include "app/analysis/comparison.h"
#include "app/analysis/labelling_jobs.h"
#include "app/analysis/normals.h"
#include "app/analysis/voxels.h"
#include "app/measure/measure.h"
#include "app/meshing/convert.h"
#include "app/meshing/meshing.h"
#include "app/review/components.h"
#include "app/self_test/arms.h"

namespace qeb::chaos {
namespace {

bool can_compare(const SceneState& scene) {
  return scene.store && !scene.comparison_layers.empty() && !scene.jobs.comparison.running();
}

void compare_with_any_layer(Turn& turn) { start_compare(turn.app, turn.below(turn.scene.comparison_layers.size())); }

// The scene's bounds, with some thickness in every direction.
Bounds scene_box(const SceneState& scene) {
  constexpr float kMinExtent = 0.001f;
  const Bounds bounds = scene.scene_bounds.empty() ? Bounds{Vec3(0), Vec3(0)} : scene.scene_bounds;
  return {bounds.min, bounds.min + glm::max(bounds.size(), kMinExtent)};
}

Vec3 stepped_per_axis(Turn& turn, float first, float step, size_t count) {
  Vec3 values;
  for (int axis = 0; axis < 3; ++axis) values[axis] = turn.stepped(first, step, count);
  return values;
}

Vec3 random_point(Turn& turn) {
  const Bounds box = scene_box(turn.scene);
  return box.min + box.size() * stepped_per_axis(turn, 0, 0.001f, 1000);
}

std::vector<Vec3> pentagon_in(const Bounds& box) {
  constexpr int kCorners = 5;
  std::vector<Vec3> corners;
  for (int i = 0; i < kCorners; ++i) {
    const float angle = 2 * kPi * static_cast<float>(i) / kCorners;
    corners.push_back(box.centre() + 0.4f * box.size() * Vec3(std::cos(angle), std::sin(angle), 0));
  }
  return corners;
}

// A new polygon is measured afresh, even if it has the corners of the last one.
void start_polygon(Turn& turn) {
  turn.scene.measurement.polygon.clear();
  turn.scene.measuring->volume_cache.reset();
}

}  // namespace

void segment(Turn& turn) {
  if (turn.scene.store) start_segmentation(turn.app);
}

void classify(Turn& turn) {
  const SceneJobs& jobs = turn.scene.jobs;
  if (turn.scene.store && !jobs.segmentation.running() && !jobs.classify_after_segment) {
    start_segment_then_classify(turn.app);
  }
}

void toggle_voxels(Turn& turn) {
  if (turn.scene.colouring.voxel_view) {
    hide_voxel_view(turn.app);
  } else if (turn.scene.store && !turn.scene.jobs.voxels.running()) {
    start_voxelize(turn.app);
  }
}

void mesh_the_segments(Turn& turn) {
  if (turn.scene.labels.segment_labels && !turn.scene.jobs.segmentation.running()) mesh_segments(turn.app);
}

void convert(Turn& turn) {
  if (conversion_source(turn.scene).empty() || turn.app.loader.running()) return;
  turn.app.settings.conv_target = 0.5f;
  convert_to_point_cloud(turn.app, turn.now);
}

void compare(Turn& turn) {
  if (!can_compare(turn.scene)) return;
  turn.app.settings.deviation_tol = turn.stepped(0.005f, 0.01f, 100);
  compare_with_any_layer(turn);
}

void decompose(Turn& turn) {
  if (!turn.scene.store || turn.scene.jobs.decomposition.running()) return;
  const std::vector<GroupingSource> sources = offered_grouping_sources(turn.scene);
  start_decompose_job(turn.app, sources[turn.below(sources.size())]);
}

void measure_at_random(Turn& turn) {
  LiveMeasurement& live = turn.scene.measurement;
  const MeasureMode mode = turn.app.settings.measure_mode = static_cast<MeasureMode>(turn.below(4));
  if (mode == MeasureMode::Area || mode == MeasureMode::Volume) {
    start_polygon(turn);
    const size_t corners = 3 + turn.run.chaos_actions % 5;
    while (live.polygon.size() < corners) live.polygon.push_back(random_point(turn));
    return;
  }
  live.a = random_point(turn);
  if (mode == MeasureMode::Distance) live.b = random_point(turn);
}

void trace_volume_and_analyse(Turn& turn) {
  turn.app.windows.measure = true;
  turn.app.settings.measure_mode = MeasureMode::Volume;
  start_polygon(turn);
  turn.scene.measurement.polygon = pentagon_in(scene_box(turn.scene));
  if (!turn.scene.store) return;

  const size_t analysis = turn.below(3);
  if (analysis == 0 && !turn.scene.jobs.normals.running()) {
    start_normals(turn.app);
  } else if (analysis == 1 && !turn.scene.jobs.segmentation.running()) {
    start_segmentation(turn.app);
  } else if (can_compare(turn.scene)) {
    compare_with_any_layer(turn);
  }
}

void move_polygon_corner(Turn& turn) {
  std::vector<Vec3>& polygon = turn.scene.measurement.polygon;
  if (polygon.size() <= 2) return;
  Vec3& corner = polygon[1 + turn.below(polygon.size() - 2)];
  corner += scene_box(turn.scene).size() * stepped_per_axis(turn, -0.2f, 0.002f, 200);
  measure_volume(turn.app);
}

}  // namespace qeb::chaos
