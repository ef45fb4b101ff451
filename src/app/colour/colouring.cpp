#include "app/colour/colouring.h"

#include "app/analysis/normals.h"
#include "app/app.h"
#include "app/colour/point_colours.h"
#include "app/colour/splat_colours.h"
#include "core/colour/palette.h"

namespace qeb {
namespace {

void recolour_cloud(App& app) {
  SceneState& scene = app.scene;
  PointColouring colouring = point_colour_source(app);
  const bool was_recoloured = std::exchange(scene.colouring.recoloured, colouring.colour_of != nullptr);
  if (!was_recoloured && !colouring.colour_of) return;
  if (app.renderer.is_streaming()) {
    return app.renderer.set_stream_colours(std::move(colouring.colour_of), colouring.hides_points);
  }
  app.renderer.set_resident_colours(*scene.store, colouring.colour_of);
  scene.derived.surfel_normals_uploaded = false;
}

void recolour_splats(App& app) {
  const auto tinted = tinted_splats(app.scene);
  const bool was_recoloured = std::exchange(app.scene.colouring.recoloured, tinted.has_value());
  if (tinted || was_recoloured) app.renderer.replace_splats(tinted ? *tinted : *app.scene.splats);
}

}  // namespace

std::string_view overlay_name(LabelOverlay overlay) {
  constexpr std::string_view kNames[] = {"Primitives", "Classes", "Instances", "Segments"};
  return kNames[std::to_underlying(overlay)];
}

bool has_overlay_data(const SceneState& scene, LabelOverlay overlay) {
  switch (overlay) {
    case LabelOverlay::Primitives: return scene.derived.decomposition != nullptr;
    case LabelOverlay::Classes: return scene.labels.class_labels != nullptr;
    case LabelOverlay::Instances: return scene.labels.instance_labels != nullptr;
    case LabelOverlay::Segments: return scene.labels.segment_labels != nullptr;
  }
  return false;
}

void recolour_points(App& app) {
  if (app.scene.store) recolour_cloud(app);
  if (app.scene.splats) recolour_splats(app);
}

void choose_colour_mode(App& app, ColourMode mode) {
  app.scene.colouring.colour_mode = mode;
  if (mode.kind == ColourMode::Kind::Normals || mode.kind == ColourMode::Kind::Field)
    app.scene.colouring.overlay.reset();
  recolour_points(app);
  if (mode == ColourMode::normals()) start_normals(app);
}

void toggle_overlay(App& app, LabelOverlay overlay) {
  auto& shown = app.scene.colouring.overlay;
  shown = shown == overlay ? std::nullopt : std::optional(overlay);
  recolour_points(app);
}

void toggle_field_value(App& app, float value) {
  const ColourMode mode = app.scene.colouring.colour_mode;
  if (mode.kind != ColourMode::Kind::Field) return;
  HiddenFieldValues& hidden = app.scene.colouring.hidden_field_values;
  if (hidden.field_index != mode.field_index) hidden = {mode.field_index};
  if (hidden.values.erase(category_of(value)) == 0) hidden.values.insert(category_of(value));

  if (hidden.values.empty()) {
    app.messages.status("Showing every value again.");
  } else {
    app.messages.status("{} value(s) hidden - click a block again to bring one back.", hidden.values.size());
  }
  recolour_points(app);
}

void apply_render_mode(App& app, const RenderModeView& view) {
  Colouring& colouring = app.scene.colouring;
  colouring.colour_mode = view.colour_mode;
  colouring.overlay = view.overlay;
  colouring.voxel_view = view.voxel_view;
  app.settings.surface_recon = view.surface_recon;
  app.settings.edl_enabled = view.edl_enabled;
  app.renderer.set_voxel_view(view.voxel_view);
  if (!view.voxel_view) recolour_points(app);
}

}  // namespace qeb
