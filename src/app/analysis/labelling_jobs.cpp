#include "app/analysis/labelling_jobs.h"

#include "app/analysis/density.h"
#include "app/analysis/primary_points.h"
#include "app/app.h"
#include "app/review/review.h"
#include "base/display.h"
#include "core/classify/classify.h"
#include "core/classify/tiled.h"
#include "core/classify/up_axis.h"
#include "core/powerline/corridor.h"
#include "core/powerline/settings.h"
#include "core/store/memory_guard.h"

namespace qeb {

struct SegmentJobResult {
  Result<Segmentation> segmentation;
  bool tiled;
};

struct ClassifyJobResult {
  ClassModel model;
  UpAxis up_axis = UpAxis::Z;  // What the model was given as up, if it takes the scene's.
  PerPoint<uint8_t> classes;   // Either these or the instances.
  PerPoint<uint32_t> instances;
  uint64_t instance_count = 0;
};

namespace {

// Positions, colours and labels.
constexpr uint64_t kSegmentationBytesPerPoint = 28;

constexpr std::string_view kAlreadyRunning = "An analysis is already running.";

std::optional<SegmentJobResult> segment_job(const PrimaryPoints& points, const SegParams& params, bool tiled,
                                            Progress& progress) {
  if (tiled) {
    auto found = segment_tiled(points.store->points.slice(), points.store->bounds(), params, tile_settings(), progress);
    return found ? std::optional(SegmentJobResult{*std::move(found), true}) : std::nullopt;
  }
  if (const Status room = require_memory("this segmentation", points.count(), kSegmentationBytesPerPoint); !room) {
    return SegmentJobResult{std::unexpected(room.error())};
  }
  return SegmentJobResult{segment_with_retry(points.positions(), points.colours(), params, &progress), false};
}

struct ClassifyJob {
  PrimaryPoints points;
  PerPoint<uint32_t> segments;
  uint64_t seg_count;
  ClassModel model;
  UpAxis up_axis;  // As it was when the job started.
  bool tiled;

  std::span<const float> intensities() const {
    if (model != ClassModel::StreetscapeDev || !points.store) return {};
    const AttributeColumn* column = find_attribute(points.store->attributes, "intensity");
    return column ? column->values.slice() : std::span<const float>();
  }

  std::optional<ClassifyJobResult> classify(Progress& progress) const {
    auto classes = tiled ? classify_tiled(points.store->points.slice(), points.store->bounds(), *segments,
                                          intensities(), model, up_axis, tile_settings(), progress)
                         : classify_points(points.positions(), points.colours(), *segments, seg_count, intensities(),
                                           model, up_axis, progress);
    if (!classes) return std::nullopt;
    return ClassifyJobResult{.model = model, .up_axis = up_axis, .classes = share(*std::move(classes))};
  }

  std::optional<ClassifyJobResult> find_instances(Progress& progress) const {
    const std::vector<Vec3> positions = points.positions();
    const Vec3 up = detect_up_axis(positions, points.colours(), *segments, seg_count);
    auto found = find_powerline_instances(positions, *segments, seg_count, up, pl_cond_thresh_unclamped(), progress);
    if (!found) return std::nullopt;
    return ClassifyJobResult{.instances = share(std::move(found->instances)), .instance_count = found->instance_count};
  }
};

// Half the cloud in one segment, and fewer than one segment per thousand points.
bool is_degenerate(const Segmentation& found) {
  return found.largest_share >= 0.5f && saturating_mul(found.count, 1000) < found.labels.size();
}

void show_segments(App& app, float largest_share) {
  const Labels& labels = app.scene.labels;
  if (!app.scene.colouring.overlay) app.scene.colouring.overlay = LabelOverlay::Segments;
  recolour_points(app);
  const std::string segments = format_count(labels.segments_holding_points(), "segment");
  if (!labels.segmentation_degenerate) return app.messages.status("Segmented into {}.", segments);
  app.messages.status("Segmented into {} — but one holds {:.0f}% of the cloud; \n classification will be unreliable.",
                      segments, largest_share * 100);
}

void show_classes(App& app, const ClassifyJobResult& result) {
  Labels& labels = app.scene.labels;
  labels.class_kind = result.model;
  labels.set_classes(result.classes);
  app.settings.taxonomy.set_template(model_info(result.model).class_template);
  rebuild_review_grid(app);
  if (auto& overlay = app.scene.colouring.overlay; overlay != LabelOverlay::Primitives) overlay = LabelOverlay::Classes;
  recolour_points(app);
  const ClassModelInfo& model = model_info(result.model);
  // The Up axis may have changed since; the classes are of the one that the model took.
  const std::string up = model.takes_scene_up && result.up_axis != UpAxis::Z
                             ? fmt::format(" with Up axis \"{}\"", at(kUpAxisNames, std::to_underlying(result.up_axis)))
                             : "";
  app.messages.status("Classified {} ({}){}.", format_count(labels.segments_holding_points(), "segment"),
                      model.display_name, up);
}

void show_instances(App& app, const ClassifyJobResult& result) {
  app.scene.labels.instance_labels = result.instances;
  app.scene.colouring.overlay = LabelOverlay::Instances;
  recolour_points(app);
  app.messages.status("{} instances.", format_thousands(result.instance_count));
}

}  // namespace

std::string_view why_cannot_segment(const App& app) {
  if (!app.scene.has_points()) return "Load a dataset before segmenting.";
  return app.scene.jobs.segmentation.running() ? kAlreadyRunning : "";
}

std::string_view why_cannot_classify(const App& app) {
  const SceneJobs& jobs = app.scene.jobs;
  if (!app.scene.has_points()) return "Classification needs a point cloud or splats.";
  return jobs.classification.running() || jobs.segmentation.running() ? kAlreadyRunning : "";
}

std::string_view why_cannot_find_instances(const App& app) {
  return app.scene.labels.segment_labels ? why_cannot_classify(app) : "Segment the scene first.";
}

void start_segmentation(App& app) {
  SceneState& scene = app.scene;
  if (scene.jobs.segmentation.running()) return;
  if (!scene.has_points()) return app.messages.status("{}", why_cannot_segment(app));
  if (!prepare_analysis_subset(app, AnalysisKind::Segmentation)) return;

  const SegParams params = app.settings.seg_fine ? kFineSegParams : kCoarseSegParams;
  scene.jobs.segmentation.start(
      "qeb-seg", [points = PrimaryPoints(scene), params, tiled = analyses_in_tiles(app)](Progress& progress) {
        return segment_job(points, params, tiled, progress);
      });
  app.messages.status("Segmenting…");
}

void start_segment_then_classify(App& app) {
  SceneState& scene = app.scene;
  if (scene.jobs.classification.running()) return;
  if (!scene.has_points()) return app.messages.status("{}", why_cannot_classify(app));
  if (!prepare_analysis_subset(app, AnalysisKind::Classification)) return;
  if (scene.labels.segment_labels) return start_analyze(app, AnalyzeMode::Classes);
  if (scene.jobs.segmentation.running()) return;

  start_segmentation(app);
  scene.jobs.classify_after_segment = true;
  app.messages.status("Segmenting, then classifying…");
}

void start_analyze(App& app, AnalyzeMode mode) {
  SceneState& scene = app.scene;
  const Labels& labels = scene.labels;
  if (scene.jobs.classification.running()) return;
  if (!labels.segment_labels) return app.messages.status("Segment the scene first.");
  if (scene.point_count() == 0 || scene.point_count() != labels.segment_labels->size()) {
    return app.messages.status("The segmentation does not match this cloud; segment it again.");
  }

  const ClassifyJob job{.points = PrimaryPoints(scene),
                        .segments = labels.segment_labels,
                        .seg_count = labels.seg_count,
                        .model = app.settings.class_variant,
                        .up_axis = scene.up_axis,
                        .tiled = analyses_in_tiles(app)};
  if (mode == AnalyzeMode::Classes) {
    scene.jobs.analysis_label = "Classifying";
    scene.jobs.classification.start("qeb-classify", [job](Progress& progress) { return job.classify(progress); });
  } else {
    scene.jobs.analysis_label = "Finding instances";
    scene.jobs.classification.start("qeb-instances",
                                    [job](Progress& progress) { return job.find_instances(progress); });
  }
  app.messages.status("{}…", scene.jobs.analysis_label);
}

void poll_segmentation(App& app) {
  auto polled = app.scene.jobs.segmentation.poll();
  if (!polled.ended()) return;
  const bool classify_next = std::exchange(app.scene.jobs.classify_after_segment, false) && !polled.cancel_requested;
  if (polled.status == JobStatus::Cancelled) return app.messages.status("Cancelled.");
  if (polled.status == JobStatus::Died) return app.messages.notify_error("Segmentation failed.");
  auto& found = polled.result->segmentation;
  if (!found) return app.messages.notify_error("{}", found.error().chain());

  Labels& labels = app.scene.labels;
  labels.segmentation_degenerate = is_degenerate(*found);
  labels.labels_are_tiled = polled.result->tiled;
  labels.set_segments(share(std::move(found->labels)), found->count);
  if (classify_next) return start_analyze(app, AnalyzeMode::Classes);
  show_segments(app, found->largest_share);
}

void poll_classification(App& app) {
  const auto polled = app.scene.jobs.classification.poll();
  if (polled.status == JobStatus::Cancelled) app.messages.status("Cancelled.");
  if (polled.status == JobStatus::Died) app.messages.status("{} failed.", app.scene.jobs.analysis_label);
  if (!polled.result) return;
  if (polled.result->classes) return show_classes(app, *polled.result);
  show_instances(app, *polled.result);
}

}  // namespace qeb
