#include "app/report/report.h"

#include <fmt/chrono.h>
#include <fmt/ranges.h>

#include "app/app.h"
#include "app/export/cloud_export.h"
#include "app/export/view_image.h"
#include "app/measure/measure.h"
#include "app/report/cloud_facts.h"
#include "app/report/report_job.h"
#include "app/review/review.h"
#include "base/display.h"
#include "base/text.h"
#include "base/version.h"
#include "codec/image/image.h"

namespace qeb {
namespace {

struct Viewpoint {
  const char* label;
  float yaw;
  float pitch;
  float radius_factor;
};

// The yaw is the eye's bearing from +X (east) towards +Y (north).
constexpr Viewpoint kViewpoints[] = {
    {"Plan, looking straight down", 0, 1.4f, 0.7f},
    {"Oblique, from the south-west", -2.36f, 0.55f, 0.72f},
    {"Oblique, from the north-east", 0.78f, 0.45f, 0.72f},
    {"Elevation, along the long axis", 0, 0.06f, 0.78f},
};
constexpr gpu::Size kFigureSizePx{1000, 640};

std::vector<ReportFigure> render_figures(App& app) {
  const ViewSphere sphere = app.scene.view_sphere;
  std::vector<ReportFigure> figures;
  for (const Viewpoint& viewpoint : kViewpoints) {
    OrbitCamera camera = app.view.camera;
    camera.yaw = viewpoint.yaw;
    camera.pitch = viewpoint.pitch;
    camera.frame_sphere(to_display(app.scene.up_axis, sphere.centre), viewpoint.radius_factor * sphere.radius);
    // The photograph around a station the user stands in belongs to that place, not to views from outside.
    const auto image = render_view_image(app, camera, kFigureSizePx, false);
    if (!image) continue;
    if (auto png = encode_png(image->rgba, image->width, image->height, Alpha::Drop)) {
      figures.push_back({viewpoint.label, *std::move(png)});
    }
  }
  return figures;
}

ReviewCriterion review_criterion(const Prefs& settings) {
  return {.tolerance = settings.rep_tol_mm / 1000, .pass_share = std::clamp(settings.rep_pass_pct / 100, 0.5f, 1.0f)};
}

std::string describe_reference(const SceneState& scene, const Deviation& deviation) {
  const auto& layers = scene.comparison_layers;
  const bool is_mesh = deviation.reference_layer < layers.size() && layers[deviation.reference_layer].mesh;
  return fmt::format("{} ({})", deviation.reference_name,
                     is_mesh ? "point-to-surface distance" : "cloud-to-cloud distance");
}

std::string_view model_name(const SceneState& scene) { return model_info(scene.labels.class_kind).display_name; }

TextPairs keyed_settings(const App& app) {
  constexpr std::string_view kUpAxisLetters[] = {"Z", "Y", "Y", "X", "Z"};
  const SceneState& scene = app.scene;
  TextPairs keyed;
  if (app.report->settings.rep_rev) {
    const ReviewCriterion criterion = review_criterion(app.settings);
    keyed.emplace_back("tolerance_m", fmt::format("{:.4f}", criterion.tolerance));
    keyed.emplace_back("pass_fraction", fmt::format("{:.3f}", criterion.pass_share));
    keyed.emplace_back("review_zones", std::to_string(kReviewZonesPerSide));
  }
  if (app.report->settings.rep_vol) {
    keyed.emplace_back("volume_base", volume_base_label(app.settings.volume_base));
    keyed.emplace_back("up_axis", at(kUpAxisLetters, std::to_underlying(scene.up_axis)));
  }
  if (scene.analysis_subset_points) {
    keyed.emplace_back("analysis_density_points", std::to_string(*scene.analysis_subset_points));
  }
  if (scene.labels.class_labels) keyed.emplace_back("taxonomy", model_name(scene));
  return keyed;
}

ReportProvenance provenance_of(const App& app) {
  const std::optional<fs::path>& source = app.scene.source_path;
  ReportProvenance provenance{.engine_version = std::string(program_version()),
                              .build_date = std::string(build_date()),
                              .input = display_name(source.value_or(fs::path()), scan_name(app.scene)),
                              .keyed_settings = keyed_settings(app)};
  if (source) {
    if (const auto fingerprint = sampled_fingerprint(*source)) provenance.fingerprint = *fingerprint;
  }
  return provenance;
}

// Every place where a figure came from less than the whole cloud; empty if there is none.
std::string limits_note(const SceneState& scene, const std::optional<VolumeResult>& volume) {
  constexpr float kFullCoverage = 0.999f;
  std::vector<std::string> notes;
  if (scene.analysis_subset_points) {
    notes.push_back(fmt::format(
        "This session is working on an analysis-density copy of the cloud — {} points, a spatially uniform subset. "
        "Every figure above was computed from that subset, not from the full file.",
        format_thousands(*scene.analysis_subset_points)));
  }
  if (volume && volume->is_subsampled()) {
    notes.push_back(fmt::format(
        "The volume was integrated over {} of the {} points available, by uniform stride. The result is a mean per "
        "grid cell and converges well before the full cloud, but it is a sample.",
        format_thousands(volume->points_used), format_thousands(volume->points_total)));
  }
  if (volume && volume_coverage(*volume) < kFullCoverage) {
    notes.push_back(fmt::format(
        "{:.1f} % of the base polygon had points over it. The rest adds no volume, which is where a boundary drawn "
        "past the edge of the scan shows up.",
        100 * volume_coverage(*volume)));
  }
  if (scene.labels.labels_are_tiled) {
    notes.emplace_back(
        "The class labels came from a tiled pass over the full cloud rather than a single resident one.");
  }
  if (scene.labels.segmentation_degenerate) {
    notes.emplace_back(
        "Segmentation returned one dominant segment, so any per-segment figure above describes that segment more than "
        "it describes the scene.");
  }
  return notes.empty() ? "" : fmt::format("Stated limits of this measurement. {}", fmt::join(notes, " "));
}

// Why the volume at risk cannot be reported; empty if it can.
std::string risk_refusal(const SceneState& scene) {
  const PerPoint<uint8_t>& labels = scene.labels.class_labels;
  if (!labels) {
    return fmt::format(
        "Volume at risk was requested against the {} taxonomy, but this scene carries no class labels, so it is not "
        "reported.",
        model_name(scene));
  }
  if (labels->size() == scene.point_count()) return "";
  return fmt::format(
      "Volume at risk was requested, but the {} class labels do not correspond to the {} points now loaded - they were "
      "computed against a different version of this cloud. Reclassify to include it.",
      format_thousands(labels->size()), format_thousands(scene.point_count()));
}

ReportJob gather_report(App& app, const fs::path& path) {
  const SceneState& scene = app.scene;
  const ReportSettings& settings = app.report->settings;
  const ReportSources sources = report_sources(app);
  ReportJob job{.output_path = path,
                .settings = settings,
                .provenance = provenance_of(app),
                .store = scene.store,
                .up = up_direction(scene.up_axis)};

  if (settings.rep_cloud && sources.cloud) {
    job.cloud_rows = cloud_facts(scene, app.settings.taxonomy);
    if (settings.rep_views) job.figures = render_figures(app);
  }
  if (settings.rep_rev && sources.review) {
    job.distances = scene.derived.deviation->distances;
    job.criterion = review_criterion(app.settings);
    job.reference = describe_reference(scene, *scene.derived.deviation);
  }
  if (settings.rep_vol && sources.volume) {
    job.volume = measure_volume(app);
    job.polygon = scene.measurement.polygon;
    if (settings.rep_worth) {
      job.class_labels = scene.labels.class_labels;
      job.risk_refusal = risk_refusal(scene);
    }
  }
  if (settings.rep_fig) {
    for (const auto& kept : scene.measuring->kept_measurements) job.kept_rows.emplace_back(kept.title, kept.value);
  }
  job.limits_note = limits_note(scene, job.volume);
  return job;
}

}  // namespace

ReportSources report_sources(const App& app) {
  constexpr size_t kMinPolygonCorners = 3;
  const SceneState& scene = app.scene;
  const std::optional<Deviation>& deviation = scene.derived.deviation;
  return {.cloud = scene.store != nullptr,
          .review = scene.store && deviation && deviation->distances->size() == scene.store->point_count,
          .volume = scene.store && scene.measurement.polygon.size() >= kMinPolygonCorners,
          .classes = scene.labels.class_labels != nullptr,
          .measurements = !scene.measuring->kept_measurements.empty()};
}

void open_report_window(App& app) {
  ReportSettings& settings = app.report->settings;
  if (trim(settings.report_subject).empty()) settings.report_subject = scan_name(app.scene);
  if (trim(settings.report_date).empty()) settings.report_date = todays_date();
  const ReportSources sources = report_sources(app);
  settings.rep_rev &= sources.review;
  settings.rep_vol &= sources.volume;
  settings.rep_worth &= sources.classes;
  app.report->window_open = true;
}

std::string todays_date() { return fmt::format("{:%Y-%m-%d}", fmt::gmtime(std::time(nullptr))); }

std::string report_file_name(std::string_view subject) {
  constexpr size_t kMaxSlugLength = 48;
  std::string slug;
  for (const char c : to_lower(subject)) {
    if (is_digit(c) || (c >= 'a' && c <= 'z')) {
      slug += c;
    } else if (!slug.empty() && !slug.ends_with('-')) {
      slug += '-';
    }
  }
  if (slug.ends_with('-')) slug.pop_back();
  return fmt::format("{}-report.html", slug.empty() ? "survey" : slug.substr(0, kMaxSlugLength));
}

void start_report(App& app, const fs::path& path) {
  if (app.report->job.running()) return;
  apply_review_labels(app);
  app.report->job.start("qeb-report",
                        [job = gather_report(app, path)](Progress&) mutable { return write_report(std::move(job)); });
  app.messages.status("Building the report…");
}

void poll_report(App& app) {
  const JobPoll<ReportOutcome> polled = app.report->job.poll();
  if (!polled.ended()) return;
  if (!polled.result) return app.messages.notify_error("The report could not be built.");
  const ReportOutcome& outcome = *polled.result;
  if (outcome) return app.messages.status("{}", *outcome);
  app.messages.notify_error("{}", outcome.error().chain());
  app.report->window_open = true;
}

}  // namespace qeb
