#include "app/view/view.h"

#include "app/app.h"
#include "app/panorama/panorama.h"

namespace qeb {
namespace {

constexpr float kSlowFrameMs = 14;
constexpr float kFastFrameMs = 9;
constexpr float kScaleDrop = 0.08f;
constexpr float kScaleRiseWhileMoving = 0.02f;
constexpr float kScaleRiseAtRest = 0.05f;

float max_render_scale(const Prefs& settings) {
  const bool has_effects = settings.surfels_on || settings.fx_infill || settings.fx_shading;
  const float cap =
      settings.render_scale > 1 || has_effects ? std::max(settings.render_scale, 2.0f) : settings.render_scale;
  return std::max(cap, kMinRenderScale);
}

// The nearest of 1, 2 and 5 times a power of ten to a fifth of the scene's radius.
float grid_spacing(float scene_radius) {
  const float wanted = std::fmax(0.2f * scene_radius, 1e-4f);
  const float decade = std::pow(10.0f, std::floor(std::log10(wanted)));
  const float ratio = wanted / decade;
  return decade * (ratio < 1.5f ? 1.0f : ratio < 3.5f ? 2.0f : ratio < 7.5f ? 5.0f : 10.0f);
}

// The eye of the first item that is, or is not, a mesh.
bool first_item_visible(std::span<const SceneItem> items, bool mesh) {
  const auto first = std::ranges::find(items, mesh, [](const SceneItem& item) { return item.kind == LayerKind::Mesh; });
  return first == items.end() || first->visible;
}

}  // namespace

void FramePacing::step(float seconds, const OrbitCamera& camera, const Prefs& settings) {
  if (!last_picture_reused) {
    const float ms = std::clamp(seconds, 0.001f, 0.5f) * 1000;
    frame_ms = frame_ms <= 0 ? ms : 0.85f * frame_ms + 0.15f * ms;
  }

  const float still = std::max(camera.distance, 0.001f) * 1e-4f;
  const bool moving = last_view && (glm::distance(last_view->first, camera.eye()) > still ||
                                    glm::distance(last_view->second, camera.target) > still);
  last_view = {camera.eye(), camera.target};

  float scale = live_render_scale > 0 ? live_render_scale : settings.render_scale;
  if (frame_ms > kSlowFrameMs) scale -= kScaleDrop;
  if (frame_ms < kFastFrameMs) scale += moving ? kScaleRiseWhileMoving : kScaleRiseAtRest;
  live_render_scale = std::clamp(scale, kMinRenderScale, max_render_scale(settings));
}

void frame_scene(App& app) { frame_scene(app, app.scene.view_sphere); }

void frame_scene(App& app, const ViewSphere& sphere) {
  app.view.camera.frame_sphere(to_display(app.scene.up_axis, sphere.centre), sphere.radius);
}

void glide_to(App& app, const ViewSphere& sphere, double now, CameraTransition::Kind kind) {
  frame_scene(app, sphere);
  app.view.arrival_glide = CameraTransition::start(app.view.camera, now, kind);
}

void step_arrival_glide(View& view, double now) {
  view.arrival_veil = 0;
  if (!view.arrival_glide) return;
  const auto step = view.arrival_glide->step(view.camera, now);
  view.arrival_veil = step.veil_opacity;
  if (step.finished) view.arrival_glide.reset();
}

void set_up_axis(App& app, UpAxis axis) {
  if (std::exchange(app.scene.up_axis, axis) == axis) return;
  frame_scene(app);
  update_panorama_view(app);
  if (app.scene.colouring.colour_mode == ColourMode::height()) recolour_points(app);
}

FrameParams frame_params(const App& app, const OrbitCamera& camera, gpu::Size size_px) {
  const SceneState& scene = app.scene;
  const Prefs& settings = app.settings;
  FrameParams frame = FrameParams::of(camera, size_px);
  frame.data_to_world = Mat4(up_axis_rotation(scene.up_axis));
  frame.frame_ms = app.view.pacing.frame_ms;
  frame.render_scale = app.view.pacing.live_render_scale;
  frame.sharpen = settings.sharpen;
  frame.point_size = settings.point_size;
  frame.mesh_mode = settings.mesh_shade;

  const float ground = scene.display_bounds().min.z;
  frame.show_grid = settings.show_grid && scene.section.state != SectionState::View2d;
  frame.grid_z = std::isfinite(ground) ? ground : 0;
  frame.grid_spacing = grid_spacing(scene.view_sphere.radius);

  if (const auto plane = scene.section_plane(); plane && scene.section.state == SectionState::InScene) {
    frame.slab_on = true;
    frame.slab_normal = plane->normal;
    frame.slab_offset = glm::dot(plane->centre, plane->normal);
    frame.slab_half = scene.section.slab / 2;
  }

  frame.cloud_visible = first_item_visible(scene.items, false);
  frame.mesh_visible = first_item_visible(scene.items, true);
  frame.edl_on = settings.edl_enabled;
  frame.surface_recon = settings.surface_recon;
  frame.surfels_on = settings.surfels_on;
  frame.fx_shading = settings.fx_shading;
  frame.fx_infill = settings.fx_infill;
  return frame;
}

}  // namespace qeb
