#pragma once

#include "app/confirmation.h"
#include "app/jobs/job_slot.h"
#include "base/channel.h"

namespace qeb {

struct App;
struct LoadedDataset;
struct OpeningProject;

// The one load that may run at a time. It is no part of the scene, which its previews replace.
struct Loader {
  JobSlot<Result<LoadedDataset>> job;
  std::optional<Receiver<LoadedDataset>> previews;
  fs::path load_path;
  std::string load_name;
  std::shared_ptr<OpeningProject> project;  // Set if the load is a step in opening one.
  bool loading_as_layer = false;
  bool first_preview_shown = false;
  std::optional<double> load_started_at;  // Set by the progress strip, for its estimate of the time left.

  bool running() const { return job.running(); }
};

enum class LoadAs {
  Scene,  // In place of the scene.
  Layer,  // Beside the scene, or as the scene if there is none yet.
};

// A project file is opened as a project, however it is asked for. Replacing a scene with changes that no project holds
// asks first, unless `if_unsaved` says to discard them.
void start_load(App& app, const fs::path& path, LoadAs load_as = LoadAs::Scene, IfUnsaved if_unsaved = IfUnsaved::Ask);

// Installs the latest preview and the result of the running load, if they have arrived.
void poll_loader(App& app, double now);

// True, with a word in the status line, while a load runs.
bool refuse_while_loading(App& app);

bool is_video_path(const fs::path& path);

// The answer to a video file, wherever one is offered.
void decline_video(App& app);

// Opens a path from the command line, whatever it holds.
void open_path(App& app, const fs::path& path, LoadAs load_as = LoadAs::Scene);

}  // namespace qeb
