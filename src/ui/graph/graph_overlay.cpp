#include "app/app.h"
#include "app/graph/graph_state.h"
#include "ui/graph/graph_ui.h"
#include "ui/viewport/scene_painter.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr gui::Font kNameFont{11};

gui::Stroke relation_stroke(RelationKind kind) {
  switch (kind) {
    case RelationKind::Supports: return {1.6f, theme::kAccent.faded(0.8f)};
    case RelationKind::Covers: return {1.5f, theme::kGreen.faded(0.7f)};
    case RelationKind::Coplanar: return {1.3f, theme::kAmber.faded(0.6f)};
    default: return {1, theme::kWhite.with_alpha(40)};
  }
}

gui::Colour object_colour(const GraphObject& object, std::span<const TemplateClass> classes) {
  if (!object.class_id) return theme::kAccent;
  return classes[std::min<size_t>(*object.class_id, classes.size() - 1)].colour;
}

void paint_objects(const ScenePainter& painter, const SceneGraph& graph, const SceneGraphView& view,
                   const Taxonomy& taxonomy) {
  for (const Relation& relation : graph.relations) {
    if (!view.shows(relation.kind)) continue;
    painter.line(at(graph.objects, relation.source).centroid, at(graph.objects, relation.target).centroid,
                 relation_stroke(relation.kind));
  }
  for (const GraphObject& object : graph.objects) {
    const bool selected = view.selected_node == object.id;
    const float radius = selected ? 6 : 4;
    painter.dot(object.centroid, radius, object_colour(object, template_info(taxonomy.class_template).classes));
    painter.ring(object.centroid, radius, {1.2f, theme::kWhite.with_alpha(160)});
    if (selected) painter.ring(object.centroid, 9.5f, {2.2f, theme::kAccent});
  }
}

// Calls `paint(space, outer ring on screen, selected)` for every space with enough of its ring in front of the camera.
template <class Paint>
void for_each_outline(const ScenePainter& painter, const SceneGraph& graph, const SceneGraphView& view, Paint paint) {
  for (uint32_t i = 0; i < graph.spaces.size(); ++i) {
    const Space& space = graph.spaces[i];
    if (space.outline.empty()) continue;
    const std::vector<Vec2> ring = painter.collect_projected_points(space.outline.front());
    if (ring.size() >= 3) paint(space, ring, view.level == GraphLevel::Spaces && view.selected_node == i);
  }
}

void paint_spaces(const ScenePainter& painter, const SceneGraph& graph, const SceneGraphView& view) {
  for_each_outline(painter, graph, view, [&](const Space& space, const std::vector<Vec2>& ring, bool selected) {
    painter.flat.stroke_polygon(ring, {selected ? 2.4f : 1.3f, space_colour(space)});
    if (const auto centre = painter.project(space.centroid)) {
      painter.flat.text(*centre, gui::anchor::kCentre, space.name, selected ? theme::kText : theme::kMuted, kNameFont);
    }
  });
  for (const SpaceLink& link : graph.links) painter.ring(link.at, 4, {2, theme::kAmber});
}

void paint_floor_plan(const ScenePainter& painter, const SceneGraph& graph, const SceneGraphView& view) {
  for_each_outline(painter, graph, view, [&](const Space& space, const std::vector<Vec2>& ring, bool selected) {
    painter.flat.fill_polygon(ring, space_colour(space).faded(selected ? 0.3f : 0.14f));
    painter.flat.stroke_polygon(ring, {selected ? 2.2f : 1.2f, space_colour(space).faded(0.9f)});
    if (const auto centre = painter.project(space.centroid)) {
      painter.flat.text(*centre, gui::anchor::kCentre, space.name, theme::kText, kNameFont);
      painter.flat.text(*centre + Vec2(0, 12), gui::anchor::kCentre, fmt::format("{:.1f} m²", space.area),
                        theme::kMuted, {9.5f});
    }
  });
}

}  // namespace

void paint_graph_overlays(const App& app, const gui::Canvas& view) {
  const GraphState& state = *app.scene.graph;
  if (!state.built) return;
  const SceneGraph& graph = state.built->graph;
  const ScenePainter painter(app, view);
  if (state.view.scene_overlay) {
    if (state.view.level == GraphLevel::Spaces) {
      paint_spaces(painter, graph, state.view);
    } else {
      paint_objects(painter, graph, state.view, app.settings.taxonomy);
    }
  }
  const SectionSettings& section = app.scene.section;
  if (state.view.plan_overlay && section.state == SectionState::View2d && !section.vertical) {
    paint_floor_plan(painter, graph, state.view);
  }
}

}  // namespace qeb::ui
