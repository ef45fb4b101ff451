#pragma once

// The looks in which a fly-through can be rendered, and the formats of its videos.

#include <array>
#include <string>
#include <vector>

#include "app/colour/colouring.h"
#include "gpu/handles.h"

namespace qeb {

struct VideoResolution {
  std::string_view label;
  gpu::Size size;
};

// Indexed by `Prefs::export_res` and `Prefs::export_fps`.
inline constexpr std::array<VideoResolution, 3> kVideoResolutions{
    {{"720p", {1280, 720}}, {"1080p", {1920, 1080}}, {"1440p", {2560, 1440}}}};
inline constexpr std::array<int, 3> kVideoFrameRates{24, 30, 60};

inline constexpr std::string_view kDefaultFlythroughMode = "surfaces";

struct FlythroughMode {
  std::string key;  // Unique; names the video, and the mode in the preferences.
  std::string label;
  RenderModeView view;
  std::string_view missing;  // What the scene lacks for it; empty if it is available.

  bool available() const { return missing.empty(); }
};

// The modes offered for this scene, in the order in which they are exported.
std::vector<FlythroughMode> flythrough_modes(const SceneState& scene);

}  // namespace qeb
