#pragma once

#include <glm/mat4x4.hpp>

#include <variant>

#include "base/math.h"

namespace qeb {

struct Perspective {
  bool operator==(const Perspective&) const = default;
};

struct Orthographic {
  float half_height;  // Of the view, in world units.
  float near;         // Clip distances from the eye.
  float far;

  bool operator==(const Orthographic&) const = default;
};

using CameraProjection = std::variant<Perspective, Orthographic>;

struct ClipPlanes {
  float near;
  float far;
};

// Unit vectors that span the screen; zero when the eye is at the target.
struct ScreenAxes {
  Vec3 right;
  Vec3 up;
};

// The camera of the 3D view: the eye lies on a sphere around the target, with Z up. Angles are radians; pointer
// movements are in points, with y growing downwards.
struct OrbitCamera {
  CameraProjection projection;
  Vec3 target{};
  float yaw = 0.8f;    // From +X towards +Y.
  float pitch = 0.5f;  // Positive with the eye above the target.
  float distance = 12;
  float fov_y = kPi / 3;
  float znear = 0.05f;  // Hints for the perspective clip planes; half of `zfar` also limits zooming out.
  float zfar = 10000;

  bool operator==(const OrbitCamera&) const = default;

  // Null in perspective.
  const Orthographic* orthographic() const { return std::get_if<Orthographic>(&projection); }

  Vec3 eye() const;
  // The unit vector from the eye to the target; zero when they coincide.
  Vec3 forward() const;
  ScreenAxes right_up() const;
  ClipPlanes clip_planes() const;

  // Right-handed, with clip depth from 0 at the near plane to 1 at the far plane.
  Mat4 view_matrix() const;
  Mat4 projection_matrix(float aspect) const;

  // Pixels per world unit at unit distance from the eye; for an orthographic view it holds at the target's distance.
  float proj_factor(float height_px) const;

  void orbit(float dx, float dy);
  // Turns the view about the eye.
  void look_around(float dx, float dy, bool invert);
  // Positive scrolling moves in.
  void zoom(float scroll);
  // Takes fractions of the viewport; a drag across all of it moves the target by one orbit distance.
  void pan(float fx, float fy);
  // In an orthographic view the scene follows the pointer exactly.
  void pan_by_pixels(float dx, float dy, float viewport_height);
  // The amounts are -1, 0 or 1.
  void fly_move(float forward_amount, float right_amount, float up_amount, float seconds, bool fast, float fly_speed,
                float scene_radius);

  // Centres the point and moves closer.
  void focus_on(Vec3 point, float scene_radius);
  // Fits the sphere into the view and sets the clip distances to hold it; the angles, the kind of projection and the
  // size of an orthographic view stay.
  void frame_sphere(Vec3 centre, float radius);
  // An orthographic view from the `direction` side of `centre`, of a square of half size `size` in a slab `depth`
  // thick.
  void look_along(Vec3 centre, Vec3 direction, float depth, float size);
  // Locks an orthographic view onto a plane, keeping its pan and zoom.
  void align_to_plane(Vec3 point, Vec3 normal, float thickness);
};

// The one-second fly-in that eases the camera towards a newly framed view while the picture fades in from dark.
class CameraTransition {
 public:
  enum class Kind { NewScene, AddedLayer };

  struct Step {
    float veil_opacity;
    bool finished;
  };

  // Ends at the camera's present angles and distance. Times are in seconds.
  static CameraTransition start(const OrbitCamera& camera, double now, Kind kind);

  Step step(OrbitCamera& camera, double now) const;

 private:
  struct Pose {
    float yaw;
    float pitch;
    float distance;
  };

  CameraTransition(double start, Pose from, Pose to) : start_(start), from_(from), to_(to) {}

  double start_;
  Pose from_;
  Pose to_;
};

}  // namespace qeb
