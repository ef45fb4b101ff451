#pragma once

#include "app/confirmation.h"
#include "app/load/dataset.h"
#include "core/demo/demo_scene.h"

namespace qeb {

struct App;
struct SceneState;

struct InstallOptions {
  std::optional<fs::path> source_path;
  bool fresh = true;  // Frames the camera; off when a preview of the same file has done that.
  bool is_preview = false;
};

// Makes the dataset the scene. Everything of the previous scene goes, its jobs included.
void install_dataset(App& app, LoadedDataset dataset, double now, InstallOptions options = {});

// Generates the scene within the frame. Refused while a file is loading.
void open_demo_scene(App& app, DemoScene scene, double now, IfUnsaved if_unsaved = IfUnsaved::Ask);

// Drops all that was computed from the primary points, and the jobs at work on them, before others take their place.
void forget_point_results(SceneState& scene);

// Hands `scene.store` to the renderer after it was replaced within the scene, and restores the layers and colours.
void show_replaced_cloud(App& app);

}  // namespace qeb
