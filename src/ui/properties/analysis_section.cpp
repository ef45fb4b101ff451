#include "ui/properties/analysis_section.h"

#include "app/analysis/comparison.h"
#include "app/analysis/density.h"
#include "app/analysis/labelling_jobs.h"
#include "app/app.h"
#include "app/export/cloud_export.h"
#include "base/display.h"
#include "gui/gui.h"
#include "ui/icons.h"
#include "ui/layer_chooser.h"
#include "ui/tour.h"
#include "ui/viewport/legend.h"

namespace qeb::ui {
namespace {

// A finished labelling: the chip shows it over the points. `export_column` is the setting that exports it, if any.
void result_row(App& app, LabelOverlay overlay, gui::Icon icon, std::string_view summary,
                bool* export_column = nullptr) {
  const auto row = gui::row({.spacing = 4});
  if (gui::chip(overlay_name(overlay), app.scene.colouring.overlay == overlay)
          .icon(std::move(icon))
          .tip("Colour the points by this result")) {
    toggle_overlay(app, overlay);
  }
  if (export_column) {
    const auto right = gui::right_aligned();
    if (gui::button("Export…").small().tip("Export the cloud with these labels")) {
      *export_column = true;
      open_export_dialog(app);
    }
  }
  gui::label(summary).muted().size(12);
}

void segmentation_controls(App& app) {
  const Labels& labels = app.scene.labels;
  if (auto row = gui::wrapping_row({})) {
    if (gui::button("Segment")
            .tip("Split the scene into coherent surfaces.")
            .disabled_because(why_cannot_segment(app))) {
      start_segmentation(app);
    }
    gui::checkbox("Fine", app.settings.seg_fine).tip("Smaller segments that follow the surfaces more closely. Slower.");
  }
  if (bool tiled = app.settings.tiled_analysis;
      gui::checkbox("Full detail (tiled)", tiled).tip("Analyse every point of a large cloud, one tile at a time.")) {
    set_tiled_analysis(app, tiled);
  }
  if (labels.segment_labels) {
    result_row(app, LabelOverlay::Segments, paint_segments_icon, format_thousands(labels.segments_holding_points()),
               &app.settings.exp_seg);
  }
  if (labels.segmentation_degenerate) {
    gui::note("One segment holds most of the cloud, so classification will be unreliable. Try Fine.")
        .colour(gui::theme::kAmber);
  }
}

void model_chooser(ClassModel& chosen) {
  if (auto list = gui::combo("Model", model_info(chosen).display_name)) {
    for (const ClassModelInfo& info : kClassModels) {
      if (gui::menu_item(info.display_name).selected(info.model == chosen)) chosen = info.model;
    }
  }
}

void classification_controls(App& app) {
  const Labels& labels = app.scene.labels;
  model_chooser(app.settings.class_variant);
  if (auto row = gui::wrapping_row({})) {
    if (gui::primary_button("Classify")
            .tip("Label every point with the chosen model. Segments the scene first if needed.")
            .disabled_because(why_cannot_classify(app))) {
      start_segment_then_classify(app);
    }
    mark_tour_anchor(app, TourStep::Classify);
    if (gui::button("Find instances")
            .tip("Tell apart the single trees, buildings, wires and poles of a corridor.")
            .disabled_because(why_cannot_find_instances(app))) {
      start_analyze(app, AnalyzeMode::Instances);
    }
  }
  if (labels.class_labels) {
    const auto used = std::ranges::count_if(labels.class_counts, [](uint64_t points) { return points > 0; });
    result_row(app, LabelOverlay::Classes, paint_classes_icon, std::to_string(used), &app.settings.exp_class);
  }
  if (labels.instance_labels) result_row(app, LabelOverlay::Instances, paint_instances_icon, "");
}

void comparison_progress(JobHandle& job) {
  const auto row = gui::row();
  if (auto right = gui::right_aligned()) {
    if (gui::button("Cancel").small().tip("Stop the comparison.").enabled(!job.progress()->cancelled())) job.cancel();
  }
  gui::progress_bar(job.progress()->fraction()).width(gui::available_size().x);
}

void deviation_row(App& app, const Deviation& deviation) {
  const auto row = gui::row({.spacing = 4});
  Colouring& colouring = app.scene.colouring;
  if (gui::chip("Deviation", colouring.colour_mode == ColourMode::deviation() && !colouring.overlay)
          .tip("Colour the points by their distance to the reference")) {
    colouring.overlay.reset();
    choose_colour_mode(app, ColourMode::deviation());
  }
  gui::label("vs " + deviation.reference_name).muted().size(12);
}

void deviation_figures(App& app, const Deviation& deviation) {
  const DeviationStats& stats = deviation.stats;
  deviation_row(app, deviation);
  if (auto grid = gui::grid("deviation", {.spacing = {12, 4}, .row_height = 0})) {
    const auto metres = [](float length) { return fmt::format("{:.3f} m", length); };
    const std::pair<std::string, std::string> rows[] = {
        {"mean", metres(stats.mean)},
        {"RMS", metres(stats.rms)},
        {"p95", metres(stats.p95)},
        {"max", metres(stats.max)},
        {"within " + metres(deviation.tolerance), fmt::format("{:.1f}%", stats.within * 100)}};
    for (const auto& [name, value] : rows) {
      gui::label(name).muted();
      gui::label(value);
    }
  }
  colour_legend_ui(deviation_legend(deviation), gui::available_size().x);
}

void comparison_controls(App& app) {
  SceneState& scene = app.scene;
  gui::label("Compare with a layer").muted();
  if (!scene.comparison_layers.empty()) layer_chooser("Reference", scene, scene.chosen_reference);
  gui::slider("Tolerance", app.settings.deviation_tol, kDeviationTolRange.min, kDeviationTolRange.max,
              {.logarithmic = true, .format = {.decimals = 3, .suffix = " m"}});
  if (gui::button("Compare")
          .tip("Measure how far every point lies from the reference.")
          .disabled_because(why_cannot_compare(app))) {
    start_compare(app, scene.chosen_reference);
  }
  if (scene.jobs.comparison.running()) comparison_progress(scene.jobs.comparison);
  if (scene.derived.deviation) deviation_figures(app, *scene.derived.deviation);
}

}  // namespace

void analysis_section(App& app) {
  segmentation_controls(app);
  gui::separator();
  classification_controls(app);
  gui::separator();
  comparison_controls(app);
}

}  // namespace qeb::ui
