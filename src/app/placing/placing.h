#pragma once

// Moving, turning and rescaling the primary cloud or a layer. A placement is always applied to the points as they were
// loaded, so no error builds up, and no file is touched.

#include <map>

#include "core/analyze/registration.h"
#include "core/data/mesh_data.h"
#include "core/scene/placement.h"

namespace qeb {

struct App;
struct SceneState;

struct UnplacedLayer {
  std::shared_ptr<const PointStore> store;
  std::shared_ptr<const MeshData> mesh;  // Of a layer that was sampled from one.
};

// The state of the Reposition window.
struct RepositionEdit {
  uint64_t layer_id;
  std::string layer_name;
  Placement edited;
  Placement applied;
  float move_step;  // Metres: a thousandth of the layer's size, to one significant digit.
};

// Where a registration started from.
struct AlignmentStart {
  bool from_graph = false;  // Whether the scene graph was asked for the start.
  size_t readings = 0;      // The starts that the scene graph gave; none when it could not match the two clouds.
  bool decisive = true;     // Whether the fits from those starts left no doubt which one to keep.
};

// Its transform maps the layer, as it was placed when the registration started, onto the primary cloud.
struct AlignmentResult : Registration {
  uint64_t layer_id;
  FitCheck check;
  AlignmentStart start;
};

struct PlacingState {
  std::map<uint64_t, UnplacedLayer> unplaced_stores;  // By item id, of the layers that are placed.
  std::optional<RepositionEdit> reposition;

  size_t align_layer = 0;  // Among the comparison layers.
  std::optional<uint64_t> aligning_id;
  std::optional<AlignmentResult> pending_alignment;
  // The warnings that the registration in hand put in the message bar, which go with its result.
  std::vector<std::string> alignment_notices;
};

// The points of the primary cloud or a layer as they were loaded; none if the id is neither.
std::optional<UnplacedLayer> unplaced_layer(const SceneState& scene, uint64_t layer_id);

// The layer's placement in force, or the neutral one about its centre. The layer must exist.
Placement placement_of(const SceneState& scene, uint64_t layer_id);

// Refuses, with a warning, a streamed primary cloud and anything that is no cloud.
bool check_placeable(App& app, uint64_t layer_id);

// Drops whatever was computed from the layer's old position. The layer must be placeable. False, with a warning and
// nothing changed, when there is no room for the moved copy of its points.
bool apply_layer_placement(App& app, uint64_t layer_id, const Placement& placement);

// Drops the waiting registration result, and the warnings of its registration that the message bar still shows.
void drop_alignment_result(App& app);

void open_reposition(App& app, uint64_t layer_id);

// Applies the edited placement of the open edit, if it has changed.
void apply_reposition_if_changed(App& app);

}  // namespace qeb
