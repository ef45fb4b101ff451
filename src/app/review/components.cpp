#include "app/review/components.h"

#include "app/analysis/primary_points.h"
#include "app/app.h"
#include "app/review/review.h"
#include "app/review/review_state.h"
#include "base/display.h"
#include "core/colour/palette.h"
#include "core/primitives/cache.h"
#include "core/primitives/decompose.h"
#include "core/store/memory_guard.h"

namespace qeb {

struct DecomposeJobResult {
  Result<PrimDecomposition> decomposition;  // A failure says why there is none.
  GroupingSource source;
  bool from_cache = false;
};

namespace {

using Source = GroupingSource::Kind;

// A position, a cell, a label and a component.
constexpr uint64_t kDecompositionBytesPerPoint = 28;

// Beyond this factor over the voxel that was asked for, thin things no longer come apart.
constexpr float kTolerableCoarsening = 2;

constexpr std::string_view kNoFinitePoint = "no point has a finite position";
constexpr std::string_view kNoLabelledPoint = "no point has both a finite position and a label";

struct DecomposeJob {
  PrimaryPoints points;
  GroupingSource source;
  std::optional<std::vector<uint32_t>> labels;
  std::optional<fs::path> cache_source;
  Vec3 up;

  std::optional<DecomposeJobResult> operator()(Progress& progress) const {
    const std::vector<Vec3> positions = points.positions();
    if (auto cached = cache_source ? load_prim_cache(*cache_source, positions, up) : std::nullopt) {
      return DecomposeJobResult{*std::move(cached), source, true};
    }
    auto built = labels ? decompose_from_labels(positions, *labels, up, prim_settings(), progress)
                        : decompose_primitives(positions, up, prim_settings(), progress);
    if (!built && progress.cancelled()) return std::nullopt;
    if (!built) return DecomposeJobResult{fail("{}", labels ? kNoLabelledPoint : kNoFinitePoint), source};
    if (cache_source) std::ignore = save_prim_cache(*built, *cache_source);
    return DecomposeJobResult{*std::move(built), source};
  }
};

void warn_if_coarse(Messages& messages, const PrimDecomposition& decomposition) {
  if (decomposition.coarsening <= kTolerableCoarsening) return;
  messages.notify_warning(
      "This scene was decomposed at {:.2f} m, {:.0f}x coarser than the {:.2f} m asked for, because it needs more "
      "working points than the budget allows. Nothing thinner than about {:.1f} m can be separated at that size - "
      "touching trees, wires and poles will share a component. Load or crop a smaller area to get them apart.",
      decomposition.cell, decomposition.coarsening, prim_settings().voxel, 2 * decomposition.cell);
}

std::string describe_components(const SceneState& scene, const DecomposeJobResult& result) {
  const auto& components = result.decomposition->supers;
  const std::string count = format_thousands(components.size());
  if (result.source.kind != Source::Primitives) {
    return fmt::format("{} components from {}", count, grouping_source_name(scene, result.source));
  }
  return fmt::format("{} components ({} cylinders)", count,
                     std::ranges::count(components, PrimKind::Cylinder, &PrimSuper::kind));
}

const std::vector<size_t>& label_like_fields(const SceneState& scene) {
  auto& fields = scene.review->label_like_fields;
  if (fields) return *fields;
  fields.emplace();
  for (size_t i = 0; scene.store && i < scene.store->attributes.size(); ++i) {
    if (attribute_looks_like_labels(scene.store->attributes[i].values, scene.point_count())) fields->push_back(i);
  }
  return *fields;
}

}  // namespace

std::vector<GroupingSource> offered_grouping_sources(const SceneState& scene) {
  std::vector<GroupingSource> sources = {{Source::Primitives}};
  if (scene.labels.segment_labels) sources.push_back({Source::Segments});
  if (scene.labels.class_labels) sources.push_back({Source::Classes});
  for (const size_t index : label_like_fields(scene)) sources.push_back({Source::Field, index});
  return sources;
}

std::string grouping_source_name(const SceneState& scene, GroupingSource source) {
  switch (source.kind) {
    case Source::Primitives: return "Primitives";
    case Source::Segments: return "Segments";
    case Source::Classes: return "Classes";
    case Source::Field: break;
  }
  const bool exists = scene.store && source.field_index < scene.store->attributes.size();
  const std::string name = exists ? scene.store->attributes[source.field_index].name : "";
  return name.empty() ? fmt::format("field {}", source.field_index + 1) : name;
}

std::optional<std::vector<uint32_t>> source_point_labels(const SceneState& scene, GroupingSource source) {
  const Labels& labels = scene.labels;
  if (source.kind == Source::Segments && labels.segment_labels) return *labels.segment_labels;
  if (source.kind == Source::Classes && labels.class_labels) {
    return std::vector<uint32_t>(labels.class_labels->begin(), labels.class_labels->end());
  }
  if (source.kind != Source::Field || !scene.store || source.field_index >= scene.store->attributes.size())
    return std::nullopt;
  const auto values = scene.store->attributes[source.field_index].values.slice();
  return parallel_map(values.size(), [&](size_t i) { return category_of(values[i]); });
}

PerPoint<uint8_t> effective_point_classes(const SceneState& scene) {
  if (scene.labels.class_labels || !scene.store) return scene.labels.class_labels;
  const AttributeColumn* column = find_attribute(scene.store->attributes, "classification");
  if (!column) return nullptr;
  const auto values = column->values.slice();
  return share(parallel_map(values.size(), [&](size_t i) { return saturate_cast<uint8_t>(std::round(values[i])); }));
}

void start_decompose_job(App& app, GroupingSource source) {
  SceneState& scene = app.scene;
  if (scene.jobs.decomposition.running() || !scene.has_points()) return;
  if (const Status room = require_memory("this decomposition", scene.point_count(), kDecompositionBytesPerPoint);
      !room) {
    return app.messages.notify_error("{}", room.error().chain());
  }

  apply_review_labels(app);
  DecomposeJob job{PrimaryPoints(scene), source, source_point_labels(scene, source), {}, up_direction(scene.up_axis)};
  if (job.labels) {
    app.messages.status("Building components from {}…", grouping_source_name(scene, source));
  } else {
    job.source = {};
    job.cache_source = scene.cache_source();
    app.messages.status("Decomposing the scene into primitives…");
  }
  scene.jobs.decomposition.start("qeb-decompose", std::move(job));
}

void regroup_components(App& app, GroupingSource source) {
  SceneState& scene = app.scene;
  if (scene.jobs.decomposition.running()) return;
  start_decompose_job(app, source);
  if (!scene.jobs.decomposition.running()) return;
  forget_components(scene);
  recolour_points(app);
  if (scene.labels.class_labels) {
    app.messages.status_line += " Your labels were kept on the points, so the new components start from them.";
  }
}

void poll_decomposition(App& app) {
  SceneState& scene = app.scene;
  auto polled = scene.jobs.decomposition.poll();
  if (!polled.ended()) return;
  if (!polled.result || !polled.result->decomposition) {
    scene.review->review_open &= scene.review->grid.has_value();
    if (polled.status == JobStatus::Cancelled) return app.messages.status("Decomposition cancelled.");
    return app.messages.notify_error("Decomposition failed: {}.", polled.result
                                                                      ? polled.result->decomposition.error().chain()
                                                                      : std::string(job_death_reason(polled.death)));
  }

  apply_review_labels(app);
  warn_if_coarse(app.messages, *polled.result->decomposition);
  const std::string components = describe_components(scene, *polled.result);
  forget_components(scene);
  scene.derived.decomposition = std::make_shared<const PrimDecomposition>(*std::move(polled.result->decomposition));
  scene.review->grouping_source = polled.result->source;
  scene.review->decomposition_stamp = ++scene.review->decompositions_made;
  open_review_grid(app);
  app.messages.status(
      "{}{}. Hover a tile to find it, click to label it. In the view: right-click flies to one, ctrl + drag sweeps a "
      "box.",
      components, polled.result->from_cache ? " reloaded from this scan's sidecar" : "");
}

}  // namespace qeb
