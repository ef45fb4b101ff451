#pragma once

// Exports of the cloud or the splats. They run within the frame and report in the status line.

#include "app/prefs/prefs.h"
#include "base/format.h"

namespace qeb {

struct App;
struct SceneState;

// What a document calls the scene: the stem of its file, or "QEB scan".
std::string scan_name(const SceneState& scene);

// Lists the cloud's scalar fields, drops the choices that the scene has no data for, and shows the window.
void open_export_dialog(App& app);

// The most points that a format takes.
uint64_t export_ceiling(ExportFormat format);

// Also picks a subsample if the scene has more points than the format takes.
void choose_export_format(App& app, ExportFormat format);

// How many points the current settings select.
uint64_t export_point_count(const App& app);

// Whether the export would be samples of the splats' surfaces, which is always a PLY.
bool exports_oriented_samples(const App& app);

// Why the export writes no colours whatever `exp_colors` says, or nothing: a cloud whose file gave none has only the
// grey that it is drawn in, which would read as measured colours in the file.
std::string_view why_no_export_colours(const App& app);

void export_point_cloud(App& app, const fs::path& path);

}  // namespace qeb
