#pragma once

// The 3D view: its camera, its place in the window, and what the renderer is told about it.

#include "app/view/up_axis.h"
#include "app/view/view_sphere.h"
#include "render/frame_params.h"

namespace qeb {

struct App;
struct Prefs;

// Trades resolution for speed from frame to frame.
struct FramePacing {
  float frame_ms = 0;                              // Smoothed; 0 until a frame was timed.
  float live_render_scale = 0;                     // 0 until the first frame.
  std::optional<std::pair<Vec3, Vec3>> last_view;  // The eye and the target.
  bool last_picture_reused = false;                // Such a frame says nothing about the cost of drawing.

  // `seconds` is what the previous frame cost.
  void step(float seconds, const OrbitCamera& camera, const Prefs& settings);
};

struct View {
  OrbitCamera camera;
  std::optional<CameraTransition> arrival_glide;
  float arrival_veil = 0;  // The opacity of the black over the view during the glide.
  bool fly_mode = false;
  FramePacing pacing;

  // As last laid out, in points, and in pixels.
  Vec2 viewport_min{0, 0};
  Vec2 viewport_size{1280, 720};
  gpu::Size viewport_px{1280, 720};
};

// Fits the scene, or a sphere in data coordinates, into the view without turning the camera.
void frame_scene(App& app);
void frame_scene(App& app, const ViewSphere& sphere);

// Frames the sphere and starts the one-second flight towards it.
void glide_to(App& app, const ViewSphere& sphere, double now, CameraTransition::Kind kind);
void step_arrival_glide(View& view, double now);

void set_up_axis(App& app, UpAxis axis);

// The scene with the current view settings, seen through `camera` on a target of that size.
FrameParams frame_params(const App& app, const OrbitCamera& camera, gpu::Size size_px);

}  // namespace qeb
