#include "render/camera/camera_path.h"

#include <algorithm>
#include <span>

namespace qeb {
namespace {

constexpr double kSecondsPerKey = 1.0 / 30;
constexpr float kMinSegmentSeconds = 0.0001f;
constexpr float kMinDistance = 0.001f;

// The uniform Catmull-Rom spline from p1 (u = 0) to p2 (u = 1).
template <class T>
T catmull_rom(T p0, T p1, T p2, T p3, float u) {
  return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * (u * u) +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * (u * u * u));
}

// The first segment, from `segment` on, that does not end before `t`; the last key beyond the path's end.
size_t find_segment(std::span<const CamKey> keys, float t, size_t segment) {
  while (segment + 1 < keys.size() && t > keys[segment + 1].t) ++segment;
  return segment;
}

CamKey interpolate(std::span<const CamKey> keys, size_t segment, float t) {
  const size_t last = keys.size() - 1;
  const CamKey& before = keys[saturating_sub(segment, 1)];
  const CamKey& from = keys[segment];
  const CamKey& to = keys[std::min(segment + 1, last)];
  const CamKey& after = keys[std::min(segment + 2, last)];
  const float u = std::clamp((t - from.t) / std::fmax(to.t - from.t, kMinSegmentSeconds), 0.0f, 1.0f);
  const auto spline = [&](auto field) { return catmull_rom(before.*field, from.*field, to.*field, after.*field, u); };
  return {.t = t,
          .target = spline(&CamKey::target),
          .yaw = spline(&CamKey::yaw),
          .pitch = spline(&CamKey::pitch),
          .distance = std::fmax(spline(&CamKey::distance), kMinDistance),
          .fov_y = spline(&CamKey::fov_y)};
}

}  // namespace

CamKey CamKey::of(const OrbitCamera& camera, float t) {
  return {t, camera.target, camera.yaw, camera.pitch, camera.distance, camera.fov_y};
}

void CamKey::apply_to(OrbitCamera& camera) const {
  camera.target = target;
  camera.yaw = yaw;
  camera.pitch = pitch;
  camera.distance = distance;
  camera.fov_y = fov_y;
}

float CameraPath::duration() const { return keys.empty() ? 0 : std::fmax(keys.back().t - keys.front().t, 0.0f); }

CamKey CameraPath::evaluate(float t) const {
  if (keys.empty()) return {.t = t};
  if (keys.size() == 1) return keys.front();
  return interpolate(keys, find_segment(keys, t, 0), t);
}

std::vector<CamKey> CameraPath::sample(float fps) const {
  if (keys.empty()) return {};
  if (duration() == 0) return {keys.front()};
  const size_t count = std::max<size_t>(saturate_cast<size_t>(std::round(duration() * fps)), 1);
  if (count > kMaxFrames) return {};

  std::vector<CamKey> frames;
  frames.reserve(count);
  size_t segment = 0;
  for (size_t frame = 0; frame < count; ++frame) {
    const float t = keys.front().t + static_cast<float>(frame) / fps;
    segment = find_segment(keys, t, segment);
    frames.push_back(interpolate(keys, segment, t));
  }
  return frames;
}

void PathRecorder::record(const OrbitCamera& camera, double now) {
  if (!keys_.empty() && now - last_key_ < kSecondsPerKey) return;
  keys_.push_back(CamKey::of(camera, static_cast<float>(now - start_)));
  last_key_ = now;
}

}  // namespace qeb
