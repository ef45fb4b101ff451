#include "app/analysis/density.h"

#include "app/analysis/labelling_jobs.h"
#include "app/analysis/normals.h"
#include "app/app.h"
#include "app/scene/install.h"
#include "base/display.h"
#include "core/lod/build.h"
#include "core/lod/sample.h"
#include "core/scene/up_axis.h"
#include "core/store/memory_guard.h"

namespace qeb {
namespace {

// A cloud is tiled if the segmentation's budget of representatives would leave them further apart than this.
constexpr double kCoarsestUsefulSpacing = 0.3;
constexpr double kRepresentativeBudget = 1'500'000;
constexpr uint64_t kMinTiledPoints = 2'000'000;

Status replace_by_subset(App& app) {
  SceneState& scene = app.scene;
  // The sample, its reordered copy and the order between them.
  const uint64_t bytes_per_point = 2 * (sizeof(PackedPoint) + sizeof(float) * scene.store->attributes.size()) + 4;
  QEB_TRY(
      require_memory("the reduced copy", std::min(scene.store->point_count, kAnalysisSubsetPoints), bytes_per_point));
  PointStore subset = QEB_TRY(build_point_store(sample_store_by_lod(*scene.store, kAnalysisSubsetPoints)));

  forget_point_results(scene);
  scene.source_path.reset();
  scene.layer_placements.erase(scene.items.front().id);
  scene.analysis_subset_points = scene.items.front().element_count = subset.point_count;
  scene.store = std::make_shared<const PointStore>(std::move(subset));
  show_replaced_cloud(app);
  app.messages.notify_warning(
      "Analysing at {} density — this run uses a reduced copy of the cloud. Tick              'Full detail (tiled)' "
      "and re-run to analyse every point.",
      format_thousands(scene.store->point_count));
  return {};
}

}  // namespace

bool analyses_in_tiles(const App& app) {
  const auto& store = app.scene.store;
  if (!store || !app.settings.tiled_analysis) return false;
  // The plan is the one that the Up axis makes level, as in the tiles that the classification cuts.
  const DVec3 size = glm::max(to_display(app.scene.up_axis, store->bounds()).size(), Vec3(0));
  const bool is_wide = std::sqrt(size.x * size.y / kRepresentativeBudget) > kCoarsestUsefulSpacing;
  return store->point_count > (is_wide ? kMinTiledPoints : kAnalysisSubsetPoints);
}

bool prepare_analysis_subset(App& app, AnalysisKind kind) {
  if (analyses_in_tiles(app) || !app.renderer.is_streaming() || app.scene.analysis_subset_points) return true;
  request_confirmation(app, pending::ReRun{kind});
  return false;
}

void rerun_at_reduced_density(App& app, AnalysisKind kind) {
  if (app.scene.store && !app.scene.analysis_subset_points && !analyses_in_tiles(app)) {
    if (const Status thinned = replace_by_subset(app); !thinned) {
      return app.messages.notify_error("{}", thinned.error().chain());
    }
  }
  switch (kind) {
    case AnalysisKind::Segmentation: return start_segmentation(app);
    case AnalysisKind::Classification: return start_segment_then_classify(app);
    case AnalysisKind::Normals: return start_normals(app);
  }
}

void set_tiled_analysis(App& app, bool tiled) {
  app.settings.tiled_analysis = tiled;
  app.scene.confirmations.declined_actions.clear();
}

}  // namespace qeb
