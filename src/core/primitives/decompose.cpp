#include "core/primitives/decompose.h"

#include <chrono>

#include "base/log.h"
#include "core/primitives/regions.h"

namespace qeb {
namespace {

// Moves the progress on as stages end, and times them for QEB_PRIM_DEBUG.
class Stages {
 public:
  explicit Stages(Progress& progress) : progress_(progress) { progress.set_fraction(0.02f); }

  void ended(std::string_view name, float fraction) {
    progress_.set_fraction(fraction);
    if (!prim_debug_enabled()) return;
    log::plain("prim: {:<12} {:.2f} s", name, std::chrono::duration<double>(Clock::now() - start_).count());
    start_ = Clock::now();
  }

 private:
  using Clock = std::chrono::steady_clock;

  Progress& progress_;
  Clock::time_point start_ = Clock::now();
};

}  // namespace

std::optional<PrimDecomposition> decompose_primitives(Positions points, Vec3 up, const PrimSettings& settings,
                                                      Progress& progress) {
  if (points.empty()) return std::nullopt;
  Stages stages(progress);
  auto work = build_prim_working_set(points, up, settings, progress);
  if (!work) return std::nullopt;
  stages.ended("workingset", 0.15f);
  if (progress.cancelled()) return std::nullopt;

  const RepGeometry geometry = compute_rep_geometry(*work);
  stages.ended("geometry", 0.45f);
  if (progress.cancelled()) return std::nullopt;

  Regions regions = grow_regions(*work, geometry);
  stages.ended("grow", 0.60f);
  const auto edges = region_adjacency(regions.rep_region, work->adjacency);
  stages.ended("rag", 0.68f);
  Cylinders cylinders;
  if (settings.cylinders && !progress.cancelled())
    cylinders = propose_cylinders(points, *work, geometry, regions, edges);
  stages.ended("cylinders", 0.80f);
  if (progress.cancelled()) return std::nullopt;

  auto rep_root = merge_regions(*work, std::move(regions), edges, cylinders.accepted);
  stages.ended("merge", 0.90f);
  PrimDecomposition scene =
      measure_components(*work, assemble_components(*work, std::move(rep_root), cylinders.accepted));
  scene.cylinder_tally = cylinders.tally;
  stages.ended("assemble", 0.90f);
  build_supers(scene, work->adjacency);
  stages.ended("supers", 0.97f);
  scene.point_component = look_up_each(work->point_rep, scene.rep_component);
  stages.ended("propagate", 1);
  return scene;
}

}  // namespace qeb
