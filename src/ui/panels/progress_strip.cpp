#include "app/app.h"
#include "base/display.h"
#include "base/version.h"
#include "gui/gui.h"
#include "ui/panels/panels.h"

namespace qeb::ui {
namespace {

// Before this much of a load has passed, an estimate of the rest would be a guess.
constexpr float kEstimateAfterFraction = 0.02f;
constexpr double kEstimateAfterSeconds = 2;

struct JobRow {
  const JobHandle& job;
  std::string text;  // A format for the percentage.
  std::string_view cancel_tip;
  float bar_width = 150;
};

void job_row(Progress& progress, std::string_view text, std::string_view cancel_tip, float bar_width) {
  constexpr float kCancelRoom = 72;
  gui::progress_bar(progress.fraction()).width(bar_width);
  // Digits differ in width; a width in steps keeps Cancel from shifting under the pointer.
  constexpr float kWidthStep = 32;
  const float width = std::ceil(gui::text_size(text).x / kWidthStep) * kWidthStep;
  gui::label(text).muted().width(std::min(width, gui::available_size().x - kCancelRoom));
  if (progress.cancelled()) {
    gui::label("stopping…").size(11).muted();
  } else if (gui::button("Cancel").small().tip(cancel_tip)) {
    progress.cancel = true;
  }
}

void load_row(Loader& loader, Progress& progress) {
  const float fraction = progress.fraction();
  if (!loader.load_started_at) loader.load_started_at = gui::frame_time();
  const double elapsed = gui::frame_time() - *loader.load_started_at;
  std::string text = fmt::format("{} {} — {:.0f}%", stage_name(progress.stage), loader.load_name, 100 * fraction);
  if (fraction > kEstimateAfterFraction && elapsed > kEstimateAfterSeconds) {
    text += fmt::format(" · {} left", format_duration(elapsed * (1 / fraction - 1)));
  }
  job_row(progress, text, "Stop loading. A partially built index is discarded, not kept.", 170);
}

// Shows the first of the running jobs. False if there is none.
bool analysis_row(const SceneJobs& jobs) {
  const JobRow rows[] = {
      {jobs.segmentation, "Segmenting… {:.0f}%", "Stop segmenting. The cloud itself is untouched.", 170},
      {jobs.surface, "Reconstructing surface… {:.0f}%", "Stop the reconstruction at its next checkpoint."},
      {jobs.splat_lod, "Meshing LOD levels…", "Stop after the level in progress."},
      {jobs.splat_merge, "Merging splat captures…", "Stop before the merge begins."},
      {jobs.alignment, "Registering… {:.0f}%", "Stop at the next iteration."},
      {jobs.decomposition, "Decomposing into primitives...", ""},
      {jobs.classification, std::string(jobs.analysis_label) + "… {:.0f}%",
       "Stop this analysis at its next checkpoint."},
  };
  const auto* row =
      std::ranges::find_if(rows, &JobHandle::running, [](const JobRow& r) -> const JobHandle& { return r.job; });
  if (row == std::end(rows)) return false;
  Progress& progress = *row->job.progress();
  job_row(progress, fmt::format(fmt::runtime(row->text), 100 * progress.fraction()), row->cancel_tip, row->bar_width);
  return true;
}

}  // namespace

void progress_strip(App& app) {
  const gui::Scope strip =
      gui::panel("Progress strip", gui::Side::bottom, {.frame = {.margin = {10, 4}, .fill = gui::theme::kBackground}});
  const gui::Scope row = gui::row({.height = 20});
  if (auto right = gui::right_aligned()) {
    gui::label(fmt::format("v{} · {}", program_version(), build_date()))
        .size(11)
        .colour(gui::theme::kMuted.faded(0.75f));
  }
  if (Progress* load = app.loader.job.progress()) {
    load_row(app.loader, *load);
  } else if (!analysis_row(app.scene.jobs)) {
    gui::label(app.messages.status_line).muted();
  }
}

}  // namespace qeb::ui
