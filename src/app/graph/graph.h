#pragma once

// Building the scene's graph, and finding one's way through it. A node is a position among the objects or the spaces,
// by the level that the window is at.

#include "app/graph/graph_state.h"
#include "app/review/components.h"

namespace qeb {

struct App;

// Builds the graph from the scene's components, and says whether it did. Without components it starts making them from
// `source`, and must be asked again when they have arrived.
bool build_scene_graph(App& app, GroupingSource source);

// Opens the window on a graph of the present components, which is built if need be.
void open_scene_graph(App& app);

// Makes components from another source. `poll_scene_graph` builds the graph again when they have arrived.
void regroup_scene_graph(App& app, GroupingSource source);
void poll_scene_graph(App& app);

// Those of the graph, or else those that still wait for one.
std::optional<SavedSpaces> saved_spaces_from_scene(const GraphState& state);

// Without the spaces that have no outline, and without their openings.
SavedSpaces spaces_from_saved(SavedSpaces saved);

// The position of the space with that id.
std::optional<uint32_t> find_space(const SceneGraph& graph, uint32_t id);

// One line about a node; empty if there is no such node.
std::string describe_scene_object(const App& app, uint32_t node);

void set_graph_level(SceneGraphView& view, GraphLevel level);
void show_space_contents(SceneGraphView& view, uint32_t space_id);
void show_whole_scene(SceneGraphView& view);
void select_graph_node(SceneGraphView& view, std::optional<uint32_t> node);

// Selects the node of the 3D overlay that is near the pointer, unless the measure tool has the clicks.
void select_graph_node_at(App& app, Vec2 pointer);

void fly_to_graph_node(App& app, uint32_t node);

// Ranks the other nodes by how much they resemble the selected one.
void find_similar_nodes(App& app);

// Opens the alignment window, set to start from the match of the two graphs.
void align_layer_by_graph(App& app);

// Compares the layer that is chosen for alignment with this scene, room by room.
void compare_layer_rooms(App& app);

}  // namespace qeb
