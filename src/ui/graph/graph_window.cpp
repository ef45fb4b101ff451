#include <ranges>

#include "app/app.h"
#include "app/graph/graph.h"
#include "app/graph/graph_export.h"
#include "app/review/review_state.h"
#include "base/display.h"
#include "gui/gui.h"
#include "ui/graph/graph_ui.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr float kTextSize = 11;
constexpr float kSmallTextSize = 10.5f;

constexpr gui::Choice<GraphLevel> kLevels[] = {
    {GraphLevel::Objects, "Objects",
     "Every component. Pick a space first to see only what is in it; otherwise this is a map rather than a diagram."},
    {GraphLevel::Spaces, "Spaces",
     "Rooms and open cells — a few dozen nodes, and the level that stays readable across a whole building."},
};

struct ExportButton {
  GraphExport kind;
  std::string_view label;
  const char* extension;
  const char* file_name;
  std::string_view tip;
};

constexpr ExportButton kExportButtons[] = {
    {GraphExport::Plan, "plan…", "html", "floor_plan.html", "A floor plan you can open and look at"},
    {GraphExport::Csv, "CSV…", "csv", "scene_spaces.csv", "The descriptor matrix — pandas, scikit-learn, a GNN"},
    {GraphExport::GraphMl, "GraphML…", "graphml", "scene_graph.graphml", "Gephi / yEd / NetworkX"},
    {GraphExport::Json, "JSON…", "json", "scene_graph.json", ""},
};

gui::Widget caption(std::string_view text) { return gui::label(text).size(kTextSize).muted(); }

void counts_line(const SceneGraph& graph) {
  const size_t rooms = std::ranges::count(graph.spaces, SpaceKind::Room, &Space::kind);
  caption(fmt::format("{} objects · {} relations · {} rooms · {} open · {} openings",
                      format_thousands(graph.objects.size()), format_thousands(graph.relations.size()), rooms,
                      graph.spaces.size() - rooms, format_thousands(graph.links.size())));
}

void level_controls(const SceneGraph& graph, SceneGraphView& view) {
  for (const auto& [level, label, tip] : kLevels) {
    if (gui::chip(label, level == view.level).tip(tip) && level != view.level) set_graph_level(view, level);
  }
  if (!view.selected_space) return;
  const auto space = find_space(graph, *view.selected_space);
  if (gui::button(fmt::format("show the whole scene  (in {})", space ? graph.spaces[*space].name : ""))
          .tip("Stop showing only one space's contents")) {
    show_whole_scene(view);
  }
}

void export_buttons(App& app) {
  const auto right = gui::right_aligned();
  for (const ExportButton& button : kExportButtons | std::views::reverse) {
    if (!gui::button(button.label).tip(button.tip)) continue;
    const auto path = gui::save_file_dialog({{button.extension, {button.extension}}}, button.file_name);
    if (path) export_scene_graph(app, button.kind, *path);
  }
}

void source_and_overlay_controls(App& app, SceneGraphView& view) {
  const auto row = gui::wrapping_row({.spacing = 6});
  caption("objects from:");
  for (const GroupingSource source : offered_grouping_sources(app.scene)) {
    const bool current = source == app.scene.review->grouping_source;
    if (gui::chip(grouping_source_name(app.scene, source), current).enabled(!app.scene.jobs.decomposition.running()) &&
        !current) {
      regroup_scene_graph(app, source);
    }
  }
  gui::separator();
  gui::checkbox("on the floor plan", view.plan_overlay)
      .tip("Draw the rooms as filled outlines in the 2-D plan view, which is the drawing surveyors already read.");
  gui::checkbox("over the 3-D scene", view.scene_overlay).tip("Project the graph onto the cloud it describes");
}

void relation_chips(const SceneGraph& graph, SceneGraphView& view) {
  const auto row = gui::wrapping_row();
  caption("relations:");
  for (size_t i = 0; i < view.hidden_relations.size(); ++i) {
    const auto kind = static_cast<RelationKind>(i);
    const auto count = std::ranges::count(graph.relations, kind, &Relation::kind);
    if (count > 0 && gui::chip(fmt::format("{} {}", relation_name(kind), count), view.shows(kind))) {
      view.hidden_relations.flip(i);
    }
  }
}

std::string most_alike(const SceneGraph& graph, const SceneGraphView& view) {
  constexpr size_t kNamed = 5;
  std::vector<std::string> entries;
  for (const auto& [node, distance] : view.similar | std::views::take(kNamed)) {
    const std::string name = view.level == GraphLevel::Spaces ? at(graph.spaces, node).name : fmt::format("#{}", node);
    entries.push_back(fmt::format("{} ({:.2f})", name, distance));
  }
  return fmt::format("most alike: {}", fmt::join(entries, " · "));
}

void selection_card(App& app, const SceneGraph& graph, SceneGraphView& view) {
  const bool of_spaces = view.level == GraphLevel::Spaces;
  if (!view.selected_node) {
    caption(of_spaces ? "Click a room to select and fly to it · double-click to see what is in it · drag to pan · "
                        "scroll to zoom"
                      : "Click an object to select and fly to it · drag to pan · scroll to zoom");
    return;
  }
  const uint32_t node = *view.selected_node;
  const auto card = gui::card(theme::kCardFrame, {.spacing = 4});
  if (auto row = gui::row()) {
    gui::label(describe_scene_object(app, node)).size(theme::kSmall.size);
    if (gui::button("find similar")
            .tip("Rank the rest of the scene by how much it resembles this one — shape, size and what it connects to, "
                 "never where it is.")) {
      find_similar_nodes(app);
    }
    if (of_spaces && gui::button("show contents").tip("Drop to Objects, showing only this space")) {
      show_space_contents(view, at(graph.spaces, node).id);
    }
  }
  if (!view.similar.empty()) caption(most_alike(graph, view)).colour(theme::kAmber);
}

void layer_buttons(App& app) {
  const auto row = gui::row();
  if (gui::button("⌖  align a layer by its graph")
          .tip("Match the two scene graphs and hand ICP the transform as a starting point — registration that needs no "
               "rough placement first.")) {
    align_layer_by_graph(app);
  }
  if (gui::button("compare a layer, room by room")
          .tip("Two surveys of one building: match the rooms, then report what each one gained or lost. Worst change "
               "first.")) {
    compare_layer_rooms(app);
  }
}

void comparison_table(const SceneGraphView& view) {
  constexpr size_t kMaxRows = 60;
  constexpr float kNotableSquareMetres = 1;
  caption(view.comparison_summary);
  const auto scroll = gui::scroll_area("Rooms");
  const auto grid = gui::grid("Changes", {.columns = 5, .spacing = {14, 3}, .row_height = 0});
  for (const char* header : {"space", "Δ area", "Δ volume", "Δ objects", ""}) caption(header).size(kSmallTextSize);
  for (const SpaceChange& row : view.comparison_rows | std::views::take(kMaxRows)) {
    const gui::Colour colour = std::abs(row.d_area) > kNotableSquareMetres ? theme::kAmber : theme::kText;
    caption(row.name).colour(theme::kText);
    caption(fmt::format("{:+.2f} m²", row.d_area)).colour(colour);
    caption(fmt::format("{:+.2f} m³", row.d_volume)).colour(colour);
    caption(fmt::format("{:+}", row.d_members));
    caption(!row.second_id ? "gone" : !row.first_id ? "new" : "").size(kSmallTextSize).colour(theme::kRed);
  }
}

// What is left once the selection, the layer buttons and the first rows of a comparison have room.
Vec2 diagram_size(bool has_layers, bool has_comparison) {
  constexpr float kMinHeight = 180;
  const float below = 70 + (has_layers ? 32 : 0) + (has_comparison ? 120 : 0);
  return {gui::available_size().x, std::max(gui::available_size().y - below, kMinHeight)};
}

}  // namespace

void scene_graph_window(App& app) {
  SceneGraphView& view = app.scene.graph->view;
  const auto window = gui::tool_window("Scene Graph", view.open, {.width = 780, .height = 580});
  if (!window) return;
  if (!app.scene.graph->built) {
    gui::label("No graph yet.");
    return;
  }

  const SceneGraph& graph = app.scene.graph->built->graph;
  counts_line(graph);
  if (auto row = gui::row()) {
    level_controls(graph, view);
    export_buttons(app);
  }
  source_and_overlay_controls(app, view);
  if (view.level == GraphLevel::Objects) relation_chips(graph, view);

  const bool has_layers = !app.scene.comparison_layers.empty();
  graph_diagram_ui(app, diagram_size(has_layers, !view.comparison_summary.empty()));
  selection_card(app, graph, view);
  if (has_layers) layer_buttons(app);
  if (!view.comparison_summary.empty()) comparison_table(view);
}

}  // namespace qeb::ui
