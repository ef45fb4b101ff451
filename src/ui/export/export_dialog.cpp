#include "ui/export/export_dialog.h"

#include "app/app.h"
#include "app/export/cloud_export.h"
#include "app/export/export_state.h"
#include "app/export/mesh_export.h"
#include "base/display.h"
#include "gui/gui.h"
#include "ui/file_filters.h"

namespace qeb::ui {
namespace {

struct FormatInfo {
  ExportFormat format;
  std::string_view label;
  std::string_view tip;
  const char* filter_name;
  const char* extension;
  std::string_view note = {};
};

// In the order of ExportFormat.
constexpr FormatInfo kFormats[] = {
    {ExportFormat::Ply, "PLY", "Point cloud with optional normals, labels and scalar fields. The interchange default.",
     "PLY", "ply"},
    {ExportFormat::Las, "LAS", "The survey standard. Classification, intensity and point-source id have real slots.",
     "LAS", "las",
     "LAS: the first label column lands in classification (0-255); an `intensity` field feeds the intensity slot and a "
     "`point_source_id` field the point-source id. For multiple label columns, prefer PLY or CSV."},
    {ExportFormat::Csv, "CSV", "Plain text, one row per point. Opens in anything, largest on disk.", "CSV", "csv"},
    {ExportFormat::Usd, "USD", "A .usda stage for Omniverse, Maya, Houdini and Unreal.", "USD stage", "usda",
     "A text USD stage: a UsdGeomPoints prim carrying the survey origin on a double-precision transform, so no "
     "coordinate is ever quantised into an f32. Roughly 30 bytes a point."},
    {ExportFormat::Web, "Web", "One self-contained .html file that opens in a browser by double-click.", "Web viewer",
     "html",
     "The cloud quantised to 9 bytes a point with a WebGL2 viewer wrapped around it, in one file. It opens by "
     "double-click, reaches no network and uploads nothing - which is the point: the scan is shown without the scan "
     "leaving the recipient's machine."},
};

constexpr gui::Choice<size_t> kPointLimits[] = {
    {0, "All points"},
    {1, "First 10 M (uniform)", "Points taken evenly from the whole cloud."},
    {2, "First 1 M (uniform)"},
};

const FormatInfo& chosen_format(const App& app) { return at(kFormats, std::to_underlying(app.settings.exp_format)); }

void format_chips(App& app) {
  const auto row = gui::row({.spacing = 4});
  for (const FormatInfo& info : kFormats) {
    if (gui::chip(info.label, info.format == app.settings.exp_format)
            .tip(info.tip)
            .enabled(info.format == ExportFormat::Ply || !exports_oriented_samples(app))) {
      choose_export_format(app, info.format);
    }
  }
}

void label_column_choices(App& app) {
  const Labels& labels = app.scene.labels;
  const auto row = gui::row();
  if (labels.segment_labels) gui::checkbox("Segment ids", app.settings.exp_seg);
  if (labels.class_labels) gui::checkbox("Class ids", app.settings.exp_class);
  if (!labels.segment_labels && !labels.class_labels) gui::label("none — segment or classify first").muted();
  if (labels.classification_baseline) {
    gui::checkbox("Baseline classes", app.exports->baseline_column)
        .tip(
            "The snapshot taken before this labelling session, as its own `classification_baseline` column - so the "
            "file carries both what was there and what you decided.");
  }
}

void colour_choice(App& app) {
  const std::string_view why_none = why_no_export_colours(app);
  if (why_none.empty()) {
    gui::checkbox("RGB per point", app.settings.exp_colors);
    return;
  }
  bool none = false;  // Shown unticked; the choice itself is kept for clouds that have colours.
  gui::checkbox("RGB per point", none).disabled_because(why_none);
}

void settings_grid(App& app) {
  const auto grid = gui::grid("export settings");
  gui::label("Format");
  format_chips(app);
  gui::label("Points");
  gui::choice_combo("Points to export", kPointLimits, app.settings.exp_limit, {.width = 190, .caption = false});
  gui::label("Colours");
  colour_choice(app);
  gui::label("Label columns");
  label_column_choices(app);
}

void scalar_field_choices(std::vector<ScalarChoice>& choices) {
  if (choices.empty()) return;
  gui::label("Scalar fields").strong();
  const auto list = gui::scroll_area("scalar fields", 180);
  const auto row = gui::wrapping_row({.spacing = 12});
  for (ScalarChoice& choice : choices) gui::checkbox(choice.name, choice.ticked);
}

void oriented_choice(App& app) {
  if (!app.scene.splats || app.scene.store) return;
  gui::checkbox("Oriented surface sampling (adds normals, PLY)", app.settings.exp_oriented)
      .tip("Sample each gaussian as oriented surface points — best for meshing downstream. Forces PLY.");
  if (app.settings.exp_oriented) app.settings.exp_format = ExportFormat::Ply;
}

void usd_up_axis_choice(bool& y_up) {
  const auto row = gui::row();
  gui::label("Up axis").muted();
  if (gui::radio_button("Z (as surveyed)", !y_up)
          .tip("Keep the data's own up axis - what GIS and survey tools expect.")) {
    y_up = false;
  }
  if (gui::radio_button("Y (DCC)", y_up)
          .tip("What Omniverse, Maya, Houdini and Unreal expect. Only the stage's declared axis changes; the "
               "coordinates are untouched.")) {
    y_up = true;
  }
}

void format_notes(App& app) {
  const FormatInfo& info = chosen_format(app);
  if (info.format == ExportFormat::Usd) usd_up_axis_choice(app.settings.exp_usd_y_up);
  if (!info.note.empty()) gui::note(info.note);
  if (info.format != ExportFormat::Usd && info.format != ExportFormat::Web) return;

  if (const uint64_t count = export_point_count(app), ceiling = export_ceiling(info.format); count > ceiling) {
    gui::note(fmt::format("{} points is over this format's ceiling of {} - choose a subsample above, or the write will "
                          "be refused.",
                          format_thousands(count), format_thousands(ceiling)))
        .colour(gui::theme::kAmber);
  }
  gui::note("Colours carry over; label columns and scalar fields do not.");
}

void ask_path_and_export(App& app) {
  const FormatInfo& info = chosen_format(app);
  const gui::FileFilter filter{info.filter_name, {info.extension}};
  if (const auto path = gui::save_file_dialog({filter}, fmt::format("cloud.{}", info.extension))) {
    export_point_cloud(app, *path);
    app.exports->dialog_open = false;
  }
}

}  // namespace

void export_dialog(App& app) {
  const auto window = gui::tool_window("Export Point Cloud", app.exports->dialog_open, {.width = 470});
  if (!window) return;
  gui::label(fmt::format("{} {} loaded — the defaults export it exactly as-is.",
                         format_thousands(app.scene.point_count()),
                         app.scene.splats && !app.scene.store ? "splat centres" : "points"));
  settings_grid(app);
  scalar_field_choices(app.exports->scalar_choices);
  oriented_choice(app);
  format_notes(app);
  if (gui::primary_button("Export…")) ask_path_and_export(app);
}

void export_mesh_as(App& app, std::string default_name) {
  if (const auto path = gui::save_file_dialog({filters::kGlb, filters::kUsd}, std::move(default_name))) {
    export_mesh(app, *path);
  }
}

}  // namespace qeb::ui
