#pragma once

// Projects keep an analysis beside its data: labels, view, measurements, layers and placements. Opening one loads its
// source in the ordinary way, applies the rest when that arrives, and then loads its layers one after another.

#include <memory>
#include <optional>
#include <string_view>

#include "app/confirmation.h"
#include "base/format.h"

namespace qeb {

struct App;

// Travels with each of the loads that open a project, so that a failed load ends the opening.
struct OpeningProject;

inline constexpr std::string_view kNoProjectSource =
    "There is no source file behind this scene, so a project could not be reopened from it. Export the cloud first.";

// Empty when the scene can be saved as a project.
std::string_view why_cannot_save_project(const App& app);

// False, with a message, during a load or for a scene that no file holds.
bool check_can_save_project(App& app);

// What "Save Project As…" proposes. The scene must be savable. It is never a project whose labels were not restored.
fs::path default_project_path(const App& app);

// False, with a message, if nothing was written.
bool save_project(App& app, const fs::path& target);

// Whether the work that a project keeps of the scene (labels, class layers, placements and the measurement) has changed
// since the scene was installed or its project was last opened or saved, or paints wait to reach the labels.
bool has_unsaved_changes(const App& app);

// Asks first if that would lose unsaved changes.
void open_project(App& app, const fs::path& path, IfUnsaved if_unsaved = IfUnsaved::Ask);

// For the loader: the project's source has just become the scene, or one of its layers has arrived.
void apply_pending_project(App& app, std::shared_ptr<OpeningProject> project);
void resume_project_layers(App& app, std::shared_ptr<OpeningProject> project, bool layer_added);

struct FailedLoad {
  bool as_layer = false;
  bool preview_shown = false;  // The source's preview is the scene.
  bool cancelled = false;
};

// Leaves a layer that did not load out of the project from its next save on, as any other change of the user's.
void forget_kept_layer(App& app, size_t index);

// For the loader: a load of the project failed or was cancelled. A layer that did not come is kept for the next save,
// and after a failure the layers that follow it still load.
void end_failed_project_load(App& app, std::shared_ptr<OpeningProject> project, FailedLoad load);

}  // namespace qeb
