#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "render/camera/orbit_camera.h"

namespace qeb {

// The camera at one moment of a fly-through.
struct CamKey {
  float t = 0;  // Seconds since the recording began.
  Vec3 target{};
  float yaw = 0;
  float pitch = 0;
  float distance = 1;
  float fov_y = kPi / 3;

  static CamKey of(const OrbitCamera& camera, float t);

  // The camera keeps its projection and clip hints.
  void apply_to(OrbitCamera& camera) const;

  bool operator==(const CamKey&) const = default;
};

// A recorded fly-through.
struct CameraPath {
  static constexpr size_t kMaxFrames = 10'000'000;

  std::optional<std::string> source;  // The file that was loaded last.
  DVec3 origin{};                     // Of the scene; targets are relative to it.
  std::vector<CamKey> keys;

  // In seconds, never negative.
  float duration() const;

  // The camera on a Catmull-Rom spline through the keys, held still before the first and after the last.
  CamKey evaluate(float t) const;

  // One key per video frame. Empty without keys, and when that would be more than `kMaxFrames`.
  std::vector<CamKey> sample(float fps) const;

  bool operator==(const CameraPath&) const = default;
};

// Collects the keys of a fly-through, at most 30 a second. Times are in seconds.
class PathRecorder {
 public:
  explicit PathRecorder(double now) : start_(now), last_key_(now) {}

  // To be called every frame.
  void record(const OrbitCamera& camera, double now);

  const std::vector<CamKey>& keys() const { return keys_; }
  double elapsed(double now) const { return std::max(now - start_, 0.0); }

 private:
  double start_;
  double last_key_;
  std::vector<CamKey> keys_;
};

// Camera-path files are JSON. Numbers that are not finite cannot be read back.
Status write_camera_path(const CameraPath& path, const fs::path& file);
Result<CameraPath> read_camera_path(const fs::path& file);

}  // namespace qeb
