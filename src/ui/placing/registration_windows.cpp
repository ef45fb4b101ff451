#include "app/app.h"
#include "app/placing/alignment.h"
#include "app/placing/placing.h"
#include "app/placing/splat_merge.h"
#include "gui/gui.h"
#include "ui/file_filters.h"
#include "ui/layer_chooser.h"
#include "ui/placing/placing_windows.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr gui::WindowOptions kWindow{.width = 400, .aside = true};

constexpr gui::Choice<bool> kStartChoices[] = {
    {false, "where it is",
     "ICP refines from the layer's current position. It is a local method: place the layer roughly first, or it will "
     "converge confidently onto the wrong part of the scene."},
    {true, "the scene graph",
     "Match the two clouds' ROOMS first and start from the transform that implies. Needs no rough placement at all — "
     "the rooms describe themselves in numbers that do not depend on where they are, so the correspondence can be "
     "found outright."},
};

std::string percent(double share) { return fmt::format("{:.0f} %", share * 100); }

gui::Widget overlap_slider(float& overlap) {
  return gui::slider("Overlap", overlap, 0.2, 1, {.format = {.custom = percent}});
}

void alignment_figures(const AlignmentResult& result, bool matched_enough) {
  const auto grid = gui::grid("result", {.spacing = {12, 4}, .row_height = 0});
  const auto row = [](std::string_view name, std::string_view value) {
    gui::label(name).size(12).muted();
    return gui::label(value);
  };
  row("Inliers", percent(result.inlier_fraction)).colour(matched_enough ? theme::kText : theme::kAmber);
  row("RMS", std::isfinite(result.rms) ? fmt::format("{:.4f} m", result.rms) : "—").monospace();
  row("Iterations", fmt::format("{}{}", result.iterations, result.converged ? "" : " — did not converge"));
  row("Moves", fmt::format("{:.3f} m", glm::length(result.translation)));
  row("Start", describe_start(result.start));
}

void alignment_result_ui(App& app, AlignmentResult result) {
  const bool matched_enough = result.inlier_fraction >= kReliableInlierFraction;
  const std::string doubt = alignment_doubt(result.check);
  const bool good = matched_enough && result.converged && doubt.empty();
  gui::separator();
  gui::label(good ? "Result" : "Result — check this").strong().colour(good ? theme::kGreen : theme::kAmber);
  alignment_figures(result, matched_enough);
  if (!doubt.empty()) gui::note(doubt).colour(theme::kAmber);
  if (!matched_enough) {
    gui::note(
        "Only a small share of the layer found a match. RMS is measured over those matches alone, so a good-looking "
        "number here does not mean the clouds are aligned — it means the few points that did match, matched well.")
        .colour(theme::kAmber);
  }
  const auto buttons = gui::row();
  constexpr std::string_view kApplyTip = "Move the layer. Reversible: Scene › Reposition › Reset puts it back exactly.";
  // A fit in doubt is not the obvious next step.
  if ((doubt.empty() ? gui::primary_button("Apply") : gui::button("Apply")).tip(kApplyTip)) apply_alignment_result(app);
  if (gui::button("Discard")) discard_alignment_result(app);
}

void align_window_content(App& app) {
  SceneState& scene = app.scene;
  if (scene.comparison_layers.empty()) {
    gui::note(
        "No layers loaded. Open a second cloud as a layer — that is the one that moves; the primary cloud stays where "
        "it is.");
    return;
  }
  gui::note(
      "Iterative closest point: find the rigid transform that brings a layer onto the primary cloud. The layer moves; "
      "the primary never does.");
  layer_chooser("Move", scene, scene.placing->align_layer);
  overlap_slider(app.aligning.align_overlap)
      .tip(
          "How much of the layer is expected to appear in the primary. Trimmed ICP keeps this fraction of the closest "
          "correspondences and ignores the rest, which is what lets two partially-overlapping scans register at all. "
          "Lower it when the captures share only a corner.");
  gui::choice_chips("Start from", kStartChoices, app.aligning.align_from_graph);
  if (gui::primary_button("Align").enabled(!scene.jobs.alignment.running())) start_layer_alignment(app);
  if (const auto& result = scene.placing->pending_alignment) alignment_result_ui(app, *result);
}

void merge_registration_options(App& app) {
  const auto indent = gui::indented();
  overlap_slider(app.aligning.align_overlap);
  if (app.scene.splats && app.scene.splats->sh_degree > 0) {
    gui::note(
        "This scene carries higher-order spherical harmonics. Registering rotates it, and they cannot be rotated, so "
        "they will be dropped: the view-dependent sheen goes, the colour stays.")
        .colour(theme::kAmber);
  }
}

}  // namespace

void align_window(App& app) {
  if (!app.windows.align) return;
  if (auto window = gui::tool_window("Align to Reference", app.windows.align, kWindow)) align_window_content(app);
  if (!app.windows.align) drop_alignment_result(app);
}

void splat_merge_window(App& app) {
  const auto window = gui::tool_window("Merge Splat Captures", app.windows.splat_merge, kWindow);
  if (!window) return;
  gui::note(
      "Pick a second trained capture (.ply or .spz). It is brought into this scene's frame and the two become one, "
      "with each splat keeping its own shape and orientation.");
  gui::checkbox("Register the second capture first", app.aligning.merge_register)
      .tip(
          "On for two separate captures of the same place. Off when they already share a frame — two exports of one "
          "session — in which case nothing is rotated and the colour detail survives intact.");
  if (app.aligning.merge_register) merge_registration_options(app);
  if (!gui::primary_button("Choose capture…").enabled(!app.scene.jobs.splat_merge.running())) return;
  if (const auto path = gui::open_file_dialog({filters::kSplats})) {
    app.windows.splat_merge = false;
    start_splat_merge(app, *path);
  }
}

}  // namespace qeb::ui
