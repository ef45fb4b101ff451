#include "app/app.h"
#include "app/export/cloud_export.h"
#include "app/export/image_export.h"
#include "app/export/mesh_export.h"
#include "app/flythrough/flythrough_state.h"
#include "app/flythrough/recording.h"
#include "app/flythrough/video_export.h"
#include "app/project/project.h"
#include "app/report/report.h"
#include "app/scene/install.h"
#include "gui/gui.h"
#include "ui/export/export_dialog.h"
#include "ui/file_filters.h"
#include "ui/menus/menus.h"
#include "ui/project/project_commands.h"

namespace qeb::ui {
namespace {

using gui::menu_item;

constexpr std::string_view kNeedsPoints = "Load a point cloud or splats first.";
constexpr std::string_view kNeedsDataset = "Open a dataset first.";

void open_entries(App& app) {
  if (menu_item("Open…")) {
    if (const auto path = gui::open_file_dialog({filters::data_and_projects()})) start_load(app, *path);
  }
  if (menu_item("Add Layer…")
          .enabled(!app.scene.items.empty(), kNeedsDataset)
          .tip("Load another dataset into the current scene — a cloud, or a mesh / BIM model to compare against. "
               "Models join as a sample of their surface so distances are measured to the surface itself, not to its "
               "corners.")) {
    if (const auto path = gui::open_file_dialog({filters::kData})) start_load(app, *path, LoadAs::Layer);
  }
}

void project_entries(App& app) {
  const bool has_source = app.scene.source_path.has_value();
  const std::string_view no_source = app.scene.items.empty() ? kNeedsDataset : kNoProjectSource;
  if (menu_item("Save Project")
          .shortcut("Ctrl+S")
          .enabled(has_source, no_source)
          .tip("Save the analysis — labels, camera, measurements, layers — beside the data, not a copy of it.")) {
    save_project_command(app);
  }
  if (menu_item("Save Project As…").enabled(has_source, no_source)) {
    save_project_as(app);
  }
  if (menu_item("Open Project…").shortcut("Ctrl+O").tip("Reopen a saved .qebproj and its source data.")) {
    open_project_command(app);
  }
}

void demo_menu_ui(App& app) {
  for (const DemoScene scene : kDemoScenes) {
    if (menu_item(demo_menu_label(scene)).tip("Generated on the spot — try every feature with no data")) {
      open_demo_scene(app, scene, gui::frame_time());
    }
  }
}

void video_entry(App& app) {
  if (menu_item("Reconstruct from video (geometry · experimental)…")
          .tip("Experimental structure-from-motion that needs no GPU and no learned model. The quality varies with the "
               "capture.")) {
    if (gui::open_file_dialog({filters::kVideo})) decline_video(app);
  }
}

void image_entry(App& app) {
  if (menu_item("Save Image…")) {
    if (const auto path = gui::save_file_dialog({filters::kPng, filters::kJpeg}, "qeb.png")) {
      start_image_export(app, *path);
    }
  }
}

void flythrough_entries(App& app) {
  const bool has_flight = app.flythrough->has_flight();
  if (menu_item("Save Flythrough…").enabled(has_flight).tip("Save the recorded camera path (JSON) for the CLI.")) {
    if (const auto path = gui::save_file_dialog({filters::kFlythrough}, "flythrough.json")) save_flythrough(app, *path);
  }
  if (menu_item("Open Flythrough…")) {
    if (const auto path = gui::open_file_dialog({filters::kFlythrough})) open_flythrough(app, *path);
  }
  if (menu_item("Export Flythrough…").enabled(has_flight).tip("Pick render modes and bake the path to MP4(s).")) {
    open_flythrough_export(app);
  }
}

void export_entries(App& app) {
  const SceneState& scene = app.scene;
  if (menu_item("Export point cloud…")
          .enabled(scene.has_points(), kNeedsPoints)
          .tip("One dialog for everything: format, colours, labels, scalar fields, subsampling — or just the cloud "
               "as-is.")) {
    open_export_dialog(app);
  }

  if (menu_item("Export voxels as glTF…").enabled(scene.has_points(), kNeedsPoints)) {
    if (const auto path = gui::save_file_dialog({filters::kGlb}, "voxels.glb")) export_voxels(app, *path);
  }

  if (menu_item("Export segment mesh…")
          .enabled(scene.derived.segment_mesh != nullptr, "Run Process › Mesh Segments first.")) {
    export_mesh_as(app, "segment_mesh.glb");
  }

  if (menu_item("Export splats for a game engine…")
          .enabled(scene.splats != nullptr, "Load a gaussian-splat scene first.")
          .enabled(!scene.jobs.splat_lod.running())
          .tip("Mesh the splats at three resolutions and write one glTF per level — the level-of-detail chain an "
               "engine actually wants, instead of a .ply nothing native opens.")) {
    if (const auto path = gui::save_file_dialog({filters::kGlb}, "splats.glb")) start_splat_lod(app, *path);
  }
}

void report_entry(App& app) {
  if (menu_item("Build report…")
          .tip("One self-contained HTML document from what this session measured: the as-built review with its "
               "per-zone punch list, the volume and what the classification is worth, the measurements you kept — "
               "and a provenance block that lets someone else re-derive every number.")) {
    open_report_window(app);
  }
}

}  // namespace

void file_menu_ui(App& app) {
  open_entries(app);
  gui::separator();
  project_entries(app);
  gui::separator();
  if (auto demos = gui::submenu("Demo scenes")) demo_menu_ui(app);
  video_entry(app);
  image_entry(app);
  gui::separator();
  flythrough_entries(app);
  gui::separator();
  export_entries(app);
  gui::separator();
  report_entry(app);
  gui::separator();
  if (menu_item("Quit")) quit(app);
}

}  // namespace qeb::ui
