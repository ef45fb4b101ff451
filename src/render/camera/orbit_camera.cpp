#include "render/camera/orbit_camera.h"

#include <glm/ext/matrix_clip_space.hpp>

#include <algorithm>

namespace qeb {
namespace {

constexpr Vec3 kUp{0, 0, 1};

// Just short of straight up and down, where yaw loses its meaning.
constexpr float kMaxPitch = 1.5533f;

constexpr float kOrbitRadiansPerPoint = 0.01f;
constexpr float kLookRadiansPerPoint = 0.0045f;
constexpr float kZoomPerScrollPoint = 0.001f;
constexpr float kMinDistance = 0.01f;
constexpr float kMinHalfHeight = 0.0001f;

constexpr float kFlyRadiiPerSecond = 0.6f;
constexpr float kFastFlyFactor = 3;
constexpr float kMaxFlyStepSeconds = 0.05f;

Vec3 normalize_or_zero(Vec3 v) { return normalize_or(v, Vec3(0)); }

Vec3 eye_direction(float yaw, float pitch) {
  return {std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch)};
}

ScreenAxes screen_axes(Vec3 forward, Vec3 reference_up) {
  const Vec3 right = normalize_or_zero(glm::cross(forward, reference_up));
  return {right, normalize_or_zero(glm::cross(right, forward))};
}

// Looks from the `normal` side at a slab around the target.
void face_slab(OrbitCamera& camera, Vec3 normal, float thickness, float half_height) {
  camera.pitch = std::asin(std::clamp(normal.z, -1.0f, 1.0f));
  camera.yaw = std::atan2(normal.y, normal.x);
  const float half_thickness = std::fmax(thickness / 2, 0.001f);
  camera.projection = Orthographic{half_height, camera.distance - half_thickness, camera.distance + half_thickness};
}

}  // namespace

Vec3 OrbitCamera::eye() const { return target + distance * eye_direction(yaw, pitch); }

Vec3 OrbitCamera::forward() const { return normalize_or_zero(target - eye()); }

ScreenAxes OrbitCamera::right_up() const {
  const Vec3 ahead = forward();
  return screen_axes(ahead, std::abs(ahead.z) > 0.9999f ? Vec3(0, 1, 0) : kUp);
}

ClipPlanes OrbitCamera::clip_planes() const {
  if (const auto* parallel = orthographic()) return {parallel->near, parallel->far};
  return {std::fmax(zfar / 1e6f, std::fmax(znear, 0.005f)), std::fmax(6 * distance, zfar)};
}

Mat4 OrbitCamera::view_matrix() const {
  const auto [right, up] = right_up();
  const Vec3 back = -forward();
  const Vec3 from = eye();
  return {{right.x, up.x, back.x, 0},
          {right.y, up.y, back.y, 0},
          {right.z, up.z, back.z, 0},
          {-glm::dot(right, from), -glm::dot(up, from), -glm::dot(back, from), 1}};
}

Mat4 OrbitCamera::projection_matrix(float aspect) const {
  aspect = std::fmax(aspect, 0.0001f);
  const auto [near, far] = clip_planes();
  if (const auto* parallel = orthographic()) {
    const float half_height = std::fmax(parallel->half_height, kMinHalfHeight);
    const float half_width = aspect * half_height;
    return glm::orthoRH_ZO(-half_width, half_width, -half_height, half_height, near, far);
  }
  const float scale = std::cos(fov_y / 2) / std::sin(fov_y / 2);
  const float depth_scale = far / (near - far);
  return {{scale / aspect, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, depth_scale, -1}, {0, 0, depth_scale * near, 0}};
}

float OrbitCamera::proj_factor(float height_px) const {
  if (const auto* parallel = orthographic()) {
    return height_px * distance / (2 * std::fmax(parallel->half_height, kMinHalfHeight));
  }
  return height_px / (2 * std::tan(fov_y / 2));
}

void OrbitCamera::orbit(float dx, float dy) {
  yaw -= kOrbitRadiansPerPoint * dx;
  pitch = std::clamp(pitch + kOrbitRadiansPerPoint * dy, -kMaxPitch, kMaxPitch);
}

void OrbitCamera::look_around(float dx, float dy, bool invert) {
  const Vec3 from = eye();
  yaw -= kLookRadiansPerPoint * dx;
  pitch = std::clamp(pitch + kLookRadiansPerPoint * (invert ? -dy : dy), -kMaxPitch, kMaxPitch);
  target = from - distance * eye_direction(yaw, pitch);
}

void OrbitCamera::zoom(float scroll) {
  const float factor = 1 - kZoomPerScrollPoint * scroll;
  if (auto* parallel = std::get_if<Orthographic>(&projection)) {
    parallel->half_height = std::clamp(parallel->half_height * factor, 0.001f, 1e6f);
  } else {
    distance = std::clamp(distance * factor, kMinDistance, std::fmax(zfar / 2, kMinDistance));
  }
}

void OrbitCamera::pan(float fx, float fy) {
  const auto [right, up] = screen_axes(forward(), kUp);
  target += distance * (fy * up - fx * right);
}

void OrbitCamera::pan_by_pixels(float dx, float dy, float viewport_height) {
  const auto [right, up] = right_up();
  const float half_height = orthographic() ? orthographic()->half_height : distance;
  target += 2 * half_height / std::fmax(viewport_height, 1.0f) * (dy * up - dx * right);
}

void OrbitCamera::fly_move(float forward_amount, float right_amount, float up_amount, float seconds, bool fast,
                           float fly_speed, float scene_radius) {
  const float speed = scene_radius * kFlyRadiiPerSecond * fly_speed * (fast ? kFastFlyFactor : 1);
  const Vec3 ahead = forward();
  const Vec3 heading = forward_amount * ahead + right_amount * screen_axes(ahead, kUp).right + up_amount * kUp;
  target += speed * std::fmin(seconds, kMaxFlyStepSeconds) * heading;
}

void OrbitCamera::focus_on(Vec3 point, float scene_radius) {
  target = point;
  distance = std::fmax(0.4f * distance, 0.02f * scene_radius);
}

void OrbitCamera::frame_sphere(Vec3 centre, float radius) {
  radius = std::fmax(radius, 0.001f);
  target = centre;
  distance = 1.5f * radius / std::sin(fov_y / 2);
  znear = std::fmax(0.001f * radius, 0.001f);
  zfar = std::fmax(50 * radius, 100.0f);
  // The clip distances of a flat view belong to the slab it was made for, which would cut the framed sphere away.
  if (auto* parallel = std::get_if<Orthographic>(&projection)) {
    parallel->near = znear;
    parallel->far = zfar;
  }
}

void OrbitCamera::look_along(Vec3 centre, Vec3 direction, float depth, float size) {
  target = centre;
  distance = 4 * std::fmax(size, 1.0f);
  face_slab(*this, normalize_or(direction, kUp), depth, std::fmax(size, 0.1f));
}

void OrbitCamera::align_to_plane(Vec3 point, Vec3 normal, float thickness) {
  normal = normalize_or(normal, kUp);
  target -= glm::dot(target - point, normal) * normal;
  face_slab(*this, normal, thickness, orthographic() ? orthographic()->half_height : std::fmax(thickness, 1.0f));
}

CameraTransition CameraTransition::start(const OrbitCamera& camera, double now, Kind kind) {
  constexpr float kMaxStartPitch = 1.45f;
  const auto [turn, tilt, distance_factor] = kind == Kind::NewScene ? Pose{0.7f, 0.18f, 1.9f} : Pose{0.4f, 0.1f, 1.5f};
  return {now,
          {camera.yaw - turn, std::fmin(camera.pitch + tilt, kMaxStartPitch), distance_factor * camera.distance},
          {camera.yaw, camera.pitch, camera.distance}};
}

CameraTransition::Step CameraTransition::step(OrbitCamera& camera, double now) const {
  constexpr float kStartOpacity = 0.9f;
  const float remaining = 1 - static_cast<float>(std::clamp(now - start_, 0.0, 1.0));
  const float eased = 1 - remaining * remaining * remaining;
  camera.yaw = std::lerp(from_.yaw, to_.yaw, eased);
  camera.pitch = std::lerp(from_.pitch, to_.pitch, eased);
  camera.distance = std::lerp(from_.distance, to_.distance, eased);
  return {kStartOpacity * remaining, remaining == 0};
}

}  // namespace qeb
