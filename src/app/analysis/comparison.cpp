#include "app/analysis/comparison.h"

#include "app/app.h"
#include "core/analyze/deviation.h"
#include "core/store/memory_guard.h"

namespace qeb {
namespace {

constexpr uint64_t kBytesPerMeasuredPoint = 16;

// Fills in the distances and statistics of `deviation`.
std::optional<Deviation> compare_job(const PointStore& measured, const ComparisonLayer& reference, Deviation deviation,
                                     Progress& progress) {
  const Points points = measured.points.slice();
  auto compared =
      reference.mesh
          ? compare_with_mesh(points, reference.mesh->positions, reference.mesh->indices, deviation.tolerance, progress)
          : compare_with_cloud(points, reference.store->points.slice(), deviation.tolerance, progress);
  if (!compared) return std::nullopt;
  deviation.distances = share(std::move(compared->distances));
  deviation.stats = compared->stats;
  return deviation;
}

}  // namespace

std::string_view why_cannot_compare(const App& app) {
  if (!app.scene.store) return "Load a point cloud first.";
  if (app.scene.comparison_layers.empty()) return "Add a reference cloud or model with File › Add Layer… first.";
  return app.scene.jobs.comparison.running() ? "A comparison is already running." : "";
}

void start_compare(App& app, size_t layer_index) {
  SceneState& scene = app.scene;
  if (!why_cannot_compare(app).empty() || layer_index >= scene.comparison_layers.size()) return;
  const ComparisonLayer& layer = scene.comparison_layers[layer_index];
  const std::string& name = scene.find_item(layer.item_id)->name;
  if (layer.store->point_count == 0) return app.messages.notify_error("{} holds nothing to compare against.", name);
  const uint64_t bytes =
      scene.store->point_count * kBytesPerMeasuredPoint + layer.store->point_count * BucketGrid::kBytesPerPoint;
  if (const Status room = require_memory("this comparison", bytes, 1); !room) {
    return app.messages.notify_error("{}", room.error().chain());
  }

  const Deviation asked{
      .tolerance = app.settings.deviation_tol, .reference_name = name, .reference_layer = layer_index};
  scene.jobs.comparison.start("qeb-compare", [measured = scene.store, layer, asked](Progress& progress) {
    return compare_job(*measured, layer, asked, progress);
  });
  app.messages.status("Comparing clouds…");
}

void poll_comparison(App& app) {
  auto polled = app.scene.jobs.comparison.poll();
  if (!polled.ended()) return;
  if (!polled.result) return app.messages.status("Comparison cancelled.");

  const Deviation& deviation = app.scene.derived.deviation.emplace(*std::move(polled.result));
  const DeviationStats& stats = deviation.stats;
  app.messages.status("Deviation vs {}: mean {:.3f} m · RMS {:.3f} m · p95 {:.3f} m · {:.1f}% within {:.3f} m",
                      deviation.reference_name, stats.mean, stats.rms, stats.p95, stats.within * 100,
                      deviation.tolerance);
  if (auto& overlay = app.scene.colouring.overlay; overlay != LabelOverlay::Primitives) overlay.reset();
  choose_colour_mode(app, ColourMode::deviation());
}

}  // namespace qeb
