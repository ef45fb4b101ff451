#include "app/app.h"
#include "app/graph/graph.h"
#include "app/graph/layer_graph.h"
#include "app/placing/placing.h"

namespace qeb {

void align_layer_by_graph(App& app) {
  app.windows.align = true;
  app.aligning.align_from_graph = true;
  app.messages.status("Align to reference: the scene graph will find the starting transform.");
}

void compare_layer_rooms(App& app) {
  SceneState& scene = app.scene;
  if (scene.placing->align_layer >= scene.comparison_layers.size()) {
    return app.messages.notify_warning("Open a second survey as a layer first (File › Add Layer…).");
  }
  const auto& here = scene.graph->built;
  if (!here) return app.messages.notify_warning("Build this scene's graph first.");

  const ComparisonLayer& layer = scene.comparison_layers[scene.placing->align_layer];
  const SceneItem* item = scene.find_item(layer.item_id);
  const std::string name = item ? item->name : "layer";
  const auto there = graph_of_layer(*layer.store, up_direction(scene.up_axis));
  if (!there) return app.messages.notify_warning("{} decomposes into nothing, so it has no rooms to compare.", name);

  SceneGraphView& view = scene.graph->view;
  GraphMatch match = match_sgraphs(there->graph, there->descriptors.spaces, here->graph, here->descriptors.spaces);
  if (!match.accepted) {
    view.comparison_rows.clear();
    view.comparison_summary.clear();
    return app.messages.notify_warning(
        "{} could not be matched to this scene — {} of its {} rooms agreed, and three is the fewest that is evidence "
        "rather than construction. Nothing is reported rather than a comparison of two different places.",
        name, match.inliers, there->graph.spaces.size());
  }
  if (!match.rivals.empty()) {
    const auto settled = reading_the_points_prefer(*layer.store, *scene.store, match);
    if (!settled) {
      view.comparison_rows.clear();
      view.comparison_summary.clear();
      return app.messages.notify_warning(
          "{} matches this scene in {} ways — its rooms repeat, as in a building of identical flats, and neither "
          "they nor the points tell which is which. Nothing is reported rather than a guess: align the layer first, "
          "then compare again.",
          name, match.rivals.size() + 1);
    }
    match =
        match_sgraphs_from(there->graph, there->descriptors.spaces, here->graph, here->descriptors.spaces, *settled);
  }

  view.comparison_rows = compare_spaces(there->graph, here->graph, match);
  const auto gone = std::ranges::count_if(view.comparison_rows, [](const SpaceChange& row) { return !row.second_id; });
  const auto added = std::ranges::count_if(view.comparison_rows, [](const SpaceChange& row) { return !row.first_id; });
  app.messages.status("{} vs this scene · {} rooms matched (rms {:.2f} m) · {} gone · {} new", name, match.inliers,
                      match.rms, gone, added);
  view.comparison_summary = app.messages.status_line;
}

}  // namespace qeb
