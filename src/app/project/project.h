#pragma once

// Projects keep an analysis beside its data: labels, view, measurements, layers and placements. Opening one loads its
// source in the ordinary way, applies the rest when that arrives, and then loads its layers one after another.

#include <memory>
#include <optional>
#include <string_view>

#include "base/format.h"

namespace qeb {

struct App;

// Travels with each of the loads that open a project, so that a failed load ends the opening.
struct OpeningProject;

inline constexpr std::string_view kNoProjectSource =
    "There is no source file behind this scene, so a project could not be reopened from it. Export the cloud first.";

// False, with a message, during a load or for a scene that no file holds.
bool check_can_save_project(App& app);

// What "Save Project As…" proposes. The scene must be savable.
fs::path default_project_path(const App& app);

void save_project(App& app, const fs::path& target);

void open_project(App& app, const fs::path& path);

// For the loader: the project's source has just become the scene, or one of its layers has arrived.
void apply_pending_project(App& app, std::shared_ptr<OpeningProject> project);
void resume_project_layers(App& app, std::shared_ptr<OpeningProject> project, bool layer_added);

}  // namespace qeb
