#pragma once

#include <cstdint>

#include "base/format.h"

namespace qeb {

struct App;

enum class GraphExport : uint8_t { Plan, Csv, GraphMl, Json };

// Writes the scene's graph and reports in the status line.
void export_scene_graph(App& app, GraphExport kind, const fs::path& path);

}  // namespace qeb
