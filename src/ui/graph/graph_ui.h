#pragma once

#include "core/sgraph/scene_graph.h"
#include "gui/widgets.h"

namespace qeb {
struct App;
}

namespace qeb::ui {

void scene_graph_window(App& app);

// The nodes and edges of the scene's graph, which must exist, to pan, zoom and click.
void graph_diagram_ui(App& app, Vec2 size);

// The graph over the 3D scene, and the rooms on the floor plan.
void paint_graph_overlays(const App& app, const gui::Canvas& view);

inline gui::Colour space_colour(const Space& space) {
  return space.kind == SpaceKind::Room ? gui::theme::kAccent : gui::theme::kGreen;
}

}  // namespace qeb::ui
