#include "ui/frame.h"

#include "app/analysis/comparison.h"
#include "app/analysis/labelling_jobs.h"
#include "app/analysis/normals.h"
#include "app/analysis/voxels.h"
#include "app/app.h"
#include "app/export/image_export.h"
#include "app/export/mesh_export.h"
#include "app/flythrough/flythrough_state.h"
#include "app/flythrough/video_export.h"
#include "app/graph/graph.h"
#include "app/load/drop.h"
#include "app/meshing/meshing.h"
#include "app/panorama/e57_photos.h"
#include "app/panorama/panorama.h"
#include "app/placing/splat_merge.h"
#include "app/report/report.h"
#include "app/review/components.h"
#include "app/review/review.h"
#include "app/self_test/self_test.h"
#include "gui/gui.h"
#include "ui/about.h"
#include "ui/confirmation.h"
#include "ui/export/export_dialog.h"
#include "ui/export/image_progress.h"
#include "ui/flythrough/flythrough_ui.h"
#include "ui/graph/graph_ui.h"
#include "ui/measure/measure_ui.h"
#include "ui/meshing/meshing_windows.h"
#include "ui/panels/panels.h"
#include "ui/panorama/panorama_ui.h"
#include "ui/placing/placing_windows.h"
#include "ui/project/project_commands.h"
#include "ui/properties/properties_panel.h"
#include "ui/report/report_dialog.h"
#include "ui/review/review_ui.h"
#include "ui/section/section_ui.h"
#include "ui/tour.h"
#include "ui/viewport/legend.h"
#include "ui/viewport/viewport.h"

namespace qeb::ui {
namespace {

constexpr double kIdleFrameSeconds = 0.12;

void handle_shortcuts(App& app) {
  if (gui::key_pressed(gui::Key::f3)) app.settings.lod_diag = !app.settings.lod_diag;
  if (gui::consume_key(gui::character_key('S'), gui::kCtrl)) save_project_command(app);
  if (gui::consume_key(gui::character_key('O'), gui::kCtrl)) open_project_command(app);
}

void poll_analyses(App& app) {
  poll_segmentation(app);
  poll_classification(app);
  poll_comparison(app);
  poll_voxels(app);
  poll_normals(app);
  supply_surfel_normals(app);
}

void handle_dropped_files(App& app) {
  if (gui::dropped_files().empty()) return;
  open_dropped_path(app, gui::dropped_files().front(), gui::modifiers().shift ? LoadAs::Layer : LoadAs::Scene);
}

void lay_out_window(App& app, double now) {
  // Left in place when the drag leaves without a drop, until something else is said.
  if (gui::files_hovering()) app.messages.status("Drop to load…");
  top_bar(app);
  message_bar(app);
  progress_strip(app);
  scene_panel(app);
  if (app.settings.show_props) {
    const gui::Scope panel = gui::panel("Properties", gui::Side::right, {.width = 248, .min_size = 96});
    properties_panel_ui(app, now);
  }
  if (auto centre = gui::central_area()) viewport_ui(app, now);
}

}  // namespace

// Results and drops come before the layout, so that the panels show them in the same frame.
void update(App& app) {
  const double now = gui::frame_time();
  handle_shortcuts(app);
  if (gui::close_asked()) quit(app);
  chaos_step(app, now);

  poll_loader(app, now);
  poll_analyses(app);
  step_image_export(app);
  image_export_progress(app);
  export_dialog(app);
  poll_splat_lod(app);
  report_dialog(app);
  poll_report(app);
  poll_decomposition(app);
  poll_scene_graph(app);
  apply_review_labels_when_due(app, now);
  review_keys(app, now);

  confirmation_dialog(app);
  reposition_window(app);
  meshing_windows(app, now);
  poll_meshers(app);
  splat_merge_window(app);
  poll_splat_merge(app, now);
  align_window(app);
  poll_alignment(app);
  scene_graph_window(app);

  tour_overlay_ui(app);

  poll_e57_photos(app);
  poll_panorama_image(app);
  step_flythrough_export(app);

  // A video export borrows some of the view settings.
  if (!app.self_test && !app.flythrough->exporting) autosave_prefs(app.prefs_file, app.settings, now);
  step_arrival_glide(app.view, now);
  handle_dropped_files(app);
  lay_out_window(app, now);

  const gui::Rect uncovered_view = review_panel(app, now);
  class_editor_window(app);
  const gui::Rect measure_bar = measure_window(app, uncovered_view);
  const gui::Rect tool_bars = plan_section_window(app, measure_bar);
  view_legend_card(app, uncovered_view, tool_bars);
  e57_images_window(app);
  about_window(app);
  flythrough_export_window(app);
  review_escape_key(app);

  if (app.quit_approved) gui::request_close();
  gui::repaint_after(is_busy(app) ? 0 : kIdleFrameSeconds);
}

}  // namespace qeb::ui
