#include "app/analysis/labelling_jobs.h"
#include "app/app.h"
#include "app/graph/graph.h"
#include "app/meshing/convert.h"
#include "app/meshing/meshing.h"
#include "app/review/components.h"
#include "app/review/review.h"
#include "gui/gui.h"
#include "ui/menus/menus.h"

namespace qeb::ui {
namespace {

using gui::menu_item;

constexpr std::string_view kNeedsPoints = "Load a point cloud or splats first.";

void component_entries(App& app) {
  const SceneState& scene = app.scene;
  if (menu_item("Decompose into Primitives")
          .enabled(scene.has_points(), kNeedsPoints)
          .enabled(!scene.jobs.decomposition.running())
          .tip("Break the scene into a few hundred labellable pieces - horizontal and vertical planes by size, "
               "cylinders, and clusters for the rest - then review them in a grid.")) {
    start_decompose_job(app);
  }

  if (menu_item("Review components…")
          .disabled_because(why_cannot_review(app))
          .tip("Open the labelling grid on the components in hand, with everything you had reviewed still marked. "
               "Components can come from the primitive decomposition, from a segmentation, or from the classes the "
               "cloud already carries - pick which in the grid. Closing the grid hides it; it does not throw the "
               "work away.")) {
    open_review_grid(app);
  }
}

void segmentation_entries(App& app) {
  if (menu_item("Unsupervised Segmentation")
          .disabled_because(why_cannot_segment(app))
          .tip("Decompose the scene into coherent surface segments (region growing on normals + colour).")) {
    start_segmentation(app);
  }
  gui::separator();
  if (menu_item("Classify Segments")
          .disabled_because(why_cannot_classify(app))
          .tip("Label every segment — floor, ceiling, wall, door, furniture, clutter — from its shape, "
               "orientation, height and neighbours (segments the scene first if needed).")) {
    start_segment_then_classify(app);
  }
}

void segment_mesh_entry(App& app) {
  if (menu_item("Δ  Mesh Segments")
          .enabled(app.scene.labels.segment_labels != nullptr)
          .tip("Turn the segments into a clean surface mesh — one flat polygon per planar segment (walls, floors, "
               "tops). Needs segmentation first.")) {
    mesh_segments(app);
  }
}

void convert_entry(App& app) {
  if (menu_item("⏺  Convert to point cloud…")
          .enabled(!conversion_source(app.scene).empty(), "Load splats or a mesh first.")
          .tip("Turn ANY loaded geometry — gaussian splats, a glTF / IFC / STEP mesh, a segment mesh — into a real "
               "point cloud: uniform surface sampling, then the full pipeline (segment, classify, voxel, export) "
               "applies.")) {
    app.windows.convert = true;
  }
}

void scene_graph_entry(App& app) {
  if (menu_item("☰  Scene graph & spaces…")
          .enabled(app.scene.store != nullptr, "Load a point cloud first.")
          .tip("The structure of the scene: every object as a node, spatial relations as typed edges, and the "
               "ROOMS they sit in — found by flooding the empty space rather than by grouping surfaces. Rooms "
               "carry area, volume and their own doors, and describe themselves in numbers that survive the "
               "building being moved, so two surveys can be matched without placing them first.")) {
    open_scene_graph(app);
  }
}

void registration_entries(App& app) {
  const SceneState& scene = app.scene;
  if (menu_item("⌖  Align to reference cloud…")
          .enabled(scene.store && !scene.comparison_layers.empty(),
                   "Load a point cloud, then open a second one as a layer — the layer is what moves.")
          .enabled(!scene.jobs.alignment.running())
          .tip("Automatic cloud-to-cloud registration: find the rigid transform that brings a layer onto the "
               "primary cloud, and report how much of it actually matched before you accept it.")) {
    app.windows.align = true;
  }

  if (menu_item("⊞  Merge splat captures…")
          .enabled(scene.splats != nullptr, "Load a gaussian-splat scene first.")
          .enabled(!scene.jobs.splat_merge.running())
          .tip("Register a second gaussian-splat capture onto this one and merge them into a single scene, with "
               "the ellipsoids turning to follow the rotation.")) {
    app.windows.splat_merge = true;
  }
}

void meshing_entries(App& app) {
  const SceneState& scene = app.scene;
  if (menu_item("Δ  Surface mesh (Poisson)…")
          .enabled(scene.has_points(), kNeedsPoints)
          .enabled(!scene.jobs.surface.running())
          .tip("Screened Poisson reconstruction, the standard method of the literature: a watertight surface from "
               "the cloud or the splats, with their colours carried over.")) {
    app.windows.surface_mesh = true;
  }

  if (menu_item("Δ  Mesh (clean)…")
          .enabled(scene.has_points(), kNeedsPoints)
          .enabled(!scene.jobs.clean_mesh.running())
          .tip("The clean automatic mesher: turns any cloud into a watertight, manifold surface with no learned "
               "model and no tuning, as a closed solid or an open single-sided scan.")) {
    app.windows.clean_mesh = true;
  }
}

}  // namespace

void process_menu_ui(App& app) {
  component_entries(app);
  gui::separator();
  segmentation_entries(app);
  gui::separator();
  segment_mesh_entry(app);
  gui::separator();
  convert_entry(app);
  scene_graph_entry(app);
  gui::separator();
  registration_entries(app);
  gui::separator();
  meshing_entries(app);
}

}  // namespace qeb::ui
