#include "ui/report/report_dialog.h"

#include "app/app.h"
#include "app/measure/measure_state.h"
#include "app/report/report.h"
#include "app/report/report_state.h"
#include "base/text.h"
#include "gui/gui.h"
#include "ui/file_filters.h"

namespace qeb::ui {
namespace {

void header_fields(ReportSettings& settings) {
  const auto grid = gui::grid("Report header");
  gui::label("Subject");
  gui::text_field("Subject", settings.report_subject).width(300).placeholder("what was surveyed");
  gui::label("Client");
  gui::text_field("Client", settings.report_client).width(300).placeholder("optional — omitted if blank");
  gui::label("Date");
  const auto row = gui::row();
  gui::text_field("Date", settings.report_date)
      .width(120)
      .tip(
          "Written as text, not read from the clock, so the same report can be regenerated later and still say what "
          "it said.");
  if (gui::button("today")) settings.report_date = todays_date();
}

void warning(std::string_view text) { gui::note(text).colour(gui::theme::kAmber); }

void tolerance_row(Prefs& prefs) {
  const auto indent = gui::indented();
  if (auto row = gui::row()) {
    gui::label("Tolerance");
    gui::drag_value("Report tolerance", prefs.rep_tol_mm, {.min = 0.1, .max = 1000, .format = {.suffix = " mm"}});
    gui::label("at");
    gui::drag_value("Pass share", prefs.rep_pass_pct,
                    {.speed = 0.5, .min = 50, .max = 100, .format = {.suffix = " %"}});
  }
  gui::note(
      fmt::format("A zone passes when {:g} % of its points are within {:.1f} mm. The job fails if any zone does — a "
                  "headline that says PASS over a failing zone is not signable.",
                  prefs.rep_pass_pct, prefs.rep_tol_mm));
}

void material_ticks(ReportSettings& settings, const Taxonomy& taxonomy) {
  gui::label("Counted as material:").muted();
  bool any_ticked = false;
  if (auto row = gui::wrapping_row({.spacing = 10})) {
    for (uint8_t id = 0; id < std::min(taxonomy.class_count(), settings.material_flags.size()); ++id) {
      bool ticked = settings.material_flags[id];
      gui::checkbox(taxonomy.class_name(id), ticked);
      settings.material_flags[id] = ticked;
      any_ticked |= ticked;
    }
  }
  if (!any_ticked) {
    warning("Nothing is ticked, so the material-only volume is zero and the whole measurement is reported as at risk.");
  }
}

void classification_option(ReportSettings& settings, const Taxonomy& taxonomy, bool has_classes) {
  const auto indent = gui::indented();
  gui::checkbox("…and what the classification is worth", settings.rep_worth)
      .enabled(has_classes, "Classify the cloud first.")
      .tip(
          "Measure the same volume twice — over every point, and over only the points labelled material — and report "
          "the difference. This is the volume the labels are DECIDING; it is not an error bar.");
  if (has_classes && settings.rep_worth) material_ticks(settings, taxonomy);
}

void views_option(ReportSettings& settings) {
  const auto indent = gui::indented();
  gui::checkbox("…with rendered views", settings.rep_views)
      .tip(
          "Four fixed viewpoints - plan, two obliques and an elevation - embedded in the document. Fixed rather than "
          "the live camera, because a reader cannot tell what they are looking at if the angle was wherever the "
          "operator happened to leave it.");
}

void kept_list(std::vector<KeptMeasurement>& kept) {
  const auto indent = gui::indented();
  const auto list = gui::scroll_area("Kept measurements", 120);
  auto removed = kept.end();
  for (auto measurement = kept.begin(); measurement != kept.end(); ++measurement) {
    const auto row = gui::row();
    if (gui::button("🗙").small().tip("Remove from the report")) removed = measurement;
    gui::label(fmt::format("{}  {}", measurement->title, measurement->value));
  }
  if (removed != kept.end()) kept.erase(removed);
}

// Returns whether the report would have any of them.
bool section_ticks(App& app) {
  ReportSettings& settings = app.report->settings;
  auto& kept = app.scene.measuring->kept_measurements;
  const ReportSources sources = report_sources(app);

  gui::checkbox("As-built review (per-zone pass / fail)", settings.rep_rev)
      .enabled(sources.review,
               "Compare the cloud against a reference layer first — Properties › AI Analysis › Compare.");
  const bool review = sources.review && settings.rep_rev;
  if (review) tolerance_row(app.settings);

  gui::checkbox("Volume", settings.rep_vol)
      .enabled(sources.volume, "Trace a base polygon with the Volume tool first (3+ picks).");
  const bool volume = sources.volume && settings.rep_vol;
  if (volume) classification_option(settings, app.settings.taxonomy, sources.classes);

  gui::checkbox("What this cloud holds", settings.rep_cloud)
      .enabled(sources.cloud, "Load a point cloud first.")
      .tip(
          "Counts, extent, density, every scalar column with its range, and the breakdown by class and by shape - the "
          "page somebody reads before they trust a delivery.");
  const bool cloud = sources.cloud && settings.rep_cloud;
  if (cloud) views_option(settings);

  gui::checkbox(fmt::format("Kept measurements ({})", kept.size()), settings.rep_fig)
      .enabled(sources.measurements, "Take a measurement and press Keep on the measure toolbar.");
  const bool measurements = sources.measurements && settings.rep_fig;
  if (measurements) kept_list(kept);

  return review || volume || cloud || measurements;
}

void save_report(App& app) {
  const auto path = gui::save_file_dialog({filters::kHtmlReport, filters::kReviewSheet},
                                          report_file_name(app.report->settings.report_subject));
  if (!path) return;
  app.report->window_open = false;
  start_report(app, *path);
}

}  // namespace

void report_dialog(App& app) {
  const auto window = gui::tool_window("Build Report", app.report->window_open, {.width = 460, .centred = true});
  if (!window) return;
  ReportSettings& settings = app.report->settings;

  gui::label(
      "One self-contained HTML document from what this session already measured. It states its own provenance, and "
      "every place a number came from less than the whole cloud.")
      .muted()
      .size(12);
  header_fields(settings);
  gui::label("Sections").strong();
  const bool has_section = section_ticks(app);

  gui::space(4);
  gui::label("Note").muted().size(12);
  gui::text_area("Note", settings.report_note, 3).width(440).placeholder("context in your own words — optional");
  if (!has_section && trim(settings.report_note).empty()) {
    warning(
        "Nothing is selected. The document would be a header and a provenance block — still valid, and probably not "
        "what you want.");
  }
  if (gui::primary_button("Save report…").enabled(!app.report->job.running())) save_report(app);
}

}  // namespace qeb::ui
