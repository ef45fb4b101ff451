#include "ui/properties/display_section.h"

#include "app/app.h"
#include "app/view/quality.h"
#include "gui/gui.h"
#include "ui/export/export_dialog.h"
#include "ui/tour.h"

namespace qeb::ui {
namespace {

using gui::Choice;

constexpr Choice<MeshMode> kMeshShadings[] = {
    {MeshMode::Shaded, "Shaded", "Lit surface with its texture / colour"},
    {MeshMode::Albedo, "Albedo", "Raw texture / colour, unlit"},
    {MeshMode::Normals, "Normals", "RGB-encoded surface normals"},
    {MeshMode::Flat, "Flat", "Neutral material, lit — form only"},
};

constexpr Choice<ColourMode> kColourModes[] = {
    {ColourMode::rgb(), "RGB", ""},
    {ColourMode::height(), "Height", "Colour ramp by elevation (Z)"},
    {ColourMode::normals(), "Normals", "RGB-encoded surface normals (computed on demand)"},
};

constexpr Choice<QualityPreset> kQualityPresets[] = {
    {QualityPreset::Eco, "Eco",
     "Weak / integrated GPUs: no SSAA, no SSAO/rim, no infill, no surfels, smaller point budget — maximum smoothness"},
    {QualityPreset::Balanced, "Balanced", "Effects on at native resolution — the sane default"},
    {QualityPreset::Premium, "Premium", "2× supersampling + sharpen + all effects"},
};

void up_axis_combo(App& app) {
  const size_t current = std::to_underlying(app.scene.up_axis);
  if (auto list = gui::combo("Up axis", kUpAxisNames[current])) {
    for (size_t i = 0; i < kUpAxisNames.size(); ++i) {
      if (gui::menu_item(kUpAxisNames[i]).selected(i == current)) set_up_axis(app, up_axis_from_index(i));
    }
  }
}

void mesh_actions_ui(App& app) {
  const auto row = gui::wrapping_row();
  if (gui::button("Frame").tip("Recenter the camera on this mesh")) {
    frame_scene(app, sphere_around(app.scene.items.front().bounds()));
  }
  if (gui::button("Convert to point cloud…")
          .tip("Uniformly sample this mesh into a real point cloud (segment, classify, voxel, export then apply)")) {
    app.windows.convert = true;
  }
  if (gui::button("Export…").tip("Save this mesh as a binary glTF (.glb) or a USD stage (.usda)")) {
    export_mesh_as(app, "mesh.glb");
  }
}

void mesh_display_ui(App& app) {
  gui::label("Mesh display").strong();
  gui::label("Shading").muted().size(12);
  gui::choice_chips("", kMeshShadings, app.settings.mesh_shade);
  gui::separator();
  gui::label("Actions").muted().size(12);
  mesh_actions_ui(app);
}

void point_size_ui(Prefs& settings) {
  gui::slider("Point size", settings.point_size, kPointSizeRange.min, kPointSizeRange.max, {.logarithmic = true})
      .tip(
          "1.0 draws each point at its own sample spacing, which is the size that closes the surface. Below that the "
          "points separate and you see each measurement on its own; above it they overlap and the picture softens. "
          "Every point is drawn either way — the size changes, never the number.");
  if (const float one_pixel = 0.5f / settings.render_scale; settings.point_size < one_pixel) {
    gui::note(
        fmt::format("at the smallest a point can be drawn (one pixel). Raise Quality to go below {:.2f}", one_pixel));
  } else if (settings.point_size < 0.98f) {
    gui::note("below 1.0 the surface is no longer closed — you see the individual measurements");
  }
}

void colour_by_section_ui(App& app) {
  gui::label("Colour by").muted();
  const auto row = gui::wrapping_row();
  const auto offer = [&](const Choice<ColourMode>& choice) {
    if (gui::chip(choice.label, app.scene.colouring.colour_mode == choice.value).tip(choice.tip)) {
      choose_colour_mode(app, choice.value);
    }
  };
  for (const auto& choice : kColourModes) offer(choice);
  for (size_t i = 0; app.scene.store && i < app.scene.store->attributes.size(); ++i) {
    offer({ColourMode::field(i), app.scene.store->attributes[i].name, "Colour ramp by this scalar field"});
  }
}

void surfels_checkbox(App& app) {
  constexpr std::string_view kTip =
      "Photoreal Gaussian surfels — soft splats blend into smooth, continuous surfaces (2DGS-style, sort-free; "
      "per-point normals computed once and cached)";
  if (gui::checkbox("Surfels", app.settings.surfels_on).tip(kTip) && app.settings.surfels_on) {
    std::erase(app.scene.confirmations.declined_actions, PendingAction(pending::ReRun{AnalysisKind::Normals}));
  }
}

void quality_section_ui(App& app) {
  const auto column = gui::column();
  gui::label("Quality").muted();
  const auto row = gui::wrapping_row();
  for (const auto& [preset, name, tip] : kQualityPresets) {
    if (gui::chip(name, matching_quality_preset(app.settings) == preset).tip(tip)) apply_quality_preset(app, preset);
  }
}

void effects_section_ui(Prefs& settings) {
  gui::checkbox("Ambient occlusion + rim", settings.fx_shading)
      .tip("Screen-space contact shadows and edge glow (costly on weak GPUs)");
  gui::checkbox("Hole infill", settings.fx_infill)
      .tip(
          "Bridge interior gaps in sparse surfaces. Turn OFF for scenes of thin structures (powerlines, cables) if any "
          "webbing remains");
  gui::slider("SSAA", settings.render_scale, kRenderScaleRange.min, kRenderScaleRange.max,
              {.step = 0.5, .format = {.decimals = 1, .suffix = "×"}});
  gui::slider("Sharpen", settings.sharpen, kSharpenRange.min, kSharpenRange.max);
}

}  // namespace

void display_section_ui(App& app) {
  up_axis_combo(app);
  if (app.scene.selected_kind == LayerKind::Mesh) {
    mesh_display_ui(app);
  } else {
    point_size_ui(app.settings);
    colour_by_section_ui(app);
  }
  if (app.scene.jobs.normals.running()) gui::label("Computing normals…").muted();
  surfels_checkbox(app);
  gui::checkbox("Eye-dome lighting", app.settings.edl_enabled);
  quality_section_ui(app);
  mark_tour_anchor(app, TourStep::Quality);
  if (auto section = gui::section("Advanced effects")) effects_section_ui(app.settings);
}

}  // namespace qeb::ui
