#pragma once

#include "app/flythrough/modes.h"
#include "render/camera/camera_path.h"
#include "render/video_writer.h"

namespace qeb {

// Stands in for a video where there is no ffmpeg: a folder of numbered PNG files.
struct FrameFolder {
  fs::path path;
};

using ModeOutput = std::variant<VideoWriter, FrameFolder>;

// A path being rendered, mode after mode, a few frames at each frame of the window.
struct FlythroughExport {
  std::vector<FlythroughMode> modes;
  std::vector<CamKey> cameras;  // One per video frame.
  OrbitCamera base_camera;      // Supplies the projection.
  fs::path output_path;         // The videos are named after it.
  gpu::Size size;
  float fps = 0;
  RenderModeView saved_view;
  std::optional<uint64_t> dataset_id;  // Of the scene's first item.

  size_t mode_index = 0;
  size_t frame_index = 0;            // The next to render.
  std::optional<ModeOutput> output;  // None between modes.
};

// It outlasts a scene.
struct FlythroughState {
  std::optional<PathRecorder> recording;
  std::optional<CameraPath> camera_path;
  std::optional<FlythroughExport> exporting;
  bool window_open = false;

  // Whether there is a path with any movement to save or export.
  bool has_flight() const { return camera_path && camera_path->keys.size() >= 2; }
};

}  // namespace qeb
