#include "app/app.h"
#include "app/graph/diagram.h"
#include "app/graph/graph.h"
#include "ui/graph/graph_ui.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr SettingRange<float> kZoomRange{0.25f, 24};
constexpr float kZoomPerScrollPoint = 0.001f;
constexpr float kHaloPoints = 3;

// In the order of RelationKind.
constexpr gui::Stroke kRelationStrokes[] = {{1, theme::kWhite.with_alpha(30)}, {1.8f, theme::kAccent.faded(0.8f)},
                                            {1.6f, theme::kGreen.faded(0.7f)}, {1.4f, theme::kAmber.faded(0.65f)},
                                            {1, theme::kAmber.faded(0.35f)},   {1, theme::kWhite.with_alpha(18)}};

struct Disc {
  uint32_t node;
  Vec2 centre;
  float radius;
  gui::Colour colour;
  std::string_view label;
};

// The shown nodes as they are drawn in this frame.
struct Discs {
  std::vector<Disc> all;
  std::vector<std::optional<size_t>> place_of_node;

  bool is_map() const { return all.size() > kMaxDiagramNodes; }

  // Null for a node that is not shown.
  const Disc* of(std::optional<size_t> node) const {
    const auto place = node ? at_or(place_of_node, *node, std::nullopt) : std::nullopt;
    return place ? &all[*place] : nullptr;
  }

  // The topmost, or null.
  const Disc* under(Vec2 pointer) const {
    const auto found = std::find_if(all.rbegin(), all.rend(), [&](const Disc& disc) {
      return glm::distance(disc.centre, pointer) <= disc.radius + kHaloPoints;
    });
    return found == all.rend() ? nullptr : &*found;
  }
};

void pan_and_zoom(SceneGraphView& view, const gui::Canvas& canvas) {
  if (canvas.scroll != 0 && canvas.pointer) {
    const float zoom =
        std::clamp(view.zoom * (1 + kZoomPerScrollPoint * canvas.scroll), kZoomRange.min, kZoomRange.max);
    view.pan -= (zoom / view.zoom - 1) * (*canvas.pointer - canvas.rect.centre() - view.pan);
    view.zoom = zoom;
  }
  if (canvas.dragging) view.pan += canvas.drag_delta;
}

Disc space_disc(const Space& space) {
  return {.radius = std::clamp(std::sqrt(space.area) * 0.9f + 3, 4.0f, 22.0f),
          .colour = space_colour(space),
          .label = space.name};
}

Disc object_disc(const GraphObject& object, const Taxonomy& taxonomy, bool is_map) {
  const float radius = is_map ? 2 : std::min(std::sqrt(static_cast<float>(object.points)) * 0.03f + 3, 14.0f);
  if (!object.class_id) return {.radius = radius, .colour = theme::kAccent};
  return {.radius = radius,
          .colour = taxonomy.class_colour(std::min<size_t>(*object.class_id, taxonomy.class_count() - 1)),
          .label = taxonomy.class_name(*object.class_id)};
}

Discs place_discs(const SceneGraph& graph, const SceneGraphView& view, const Taxonomy& taxonomy, gui::Rect frame) {
  const auto& [nodes, places] = view.diagram.value();
  const float side = (std::min(frame.width(), frame.height()) - 2 * kDiagramMarginPoints) * view.zoom;
  Discs discs;
  discs.all.resize(nodes.size());
  discs.place_of_node.resize(node_count(graph, view.level));
  for (size_t i = 0; i < nodes.size(); ++i) {
    Disc& disc = discs.all[i];
    disc = view.level == GraphLevel::Spaces ? space_disc(at(graph.spaces, nodes[i]))
                                            : object_disc(at(graph.objects, nodes[i]), taxonomy, discs.is_map());
    disc.node = nodes[i];
    disc.centre = frame.centre() + view.pan + (places[i] - 0.5f) * side;
    discs.place_of_node[nodes[i]] = i;
  }
  return discs;
}

void paint_edges(const gui::Painter& painter, const SceneGraph& graph, const SceneGraphView& view, const Discs& discs) {
  const auto join = [&](const Disc* from, const Disc* to, gui::Stroke stroke) {
    if (from && to) painter.line(from->centre, to->centre, stroke);
  };
  if (view.level == GraphLevel::Spaces) {
    for (const SpaceLink& link : graph.links) {
      join(discs.of(find_space(graph, link.a)), discs.of(find_space(graph, link.b)),
           {std::min(link.width + 1, 3.0f), theme::kAccent.faded(0.7f)});
    }
    return;
  }
  for (const Relation& relation : graph.relations) {
    if (!view.shows(relation.kind)) continue;
    join(discs.of(relation.source), discs.of(relation.target), at(kRelationStrokes, std::to_underlying(relation.kind)));
  }
}

void paint_nodes(const gui::Painter& painter, const Discs& discs) {
  for (const Disc& disc : discs.all) {
    painter.fill_circle(disc.centre, disc.radius, disc.colour.with_alpha(230));
    if (!discs.is_map()) painter.stroke_circle(disc.centre, disc.radius, {1, theme::kWhite.with_alpha(60)});
  }
  if (discs.is_map()) return;
  for (const Disc& disc : discs.all) {
    const Vec2 below = disc.centre + Vec2(0, std::max(14.0f, disc.radius + 10));
    painter.text(below, gui::anchor::kCentre, disc.label, theme::kMuted, {10.5f});
  }
}

void paint_selection_rings(const gui::Painter& painter, const SceneGraphView& view, const Discs& discs) {
  for (size_t rank = 0; rank < view.similar.size(); ++rank) {
    const Disc* disc = discs.of(view.similar[rank].position);
    const gui::Colour fading = theme::kAmber.with_alpha(220 - 22 * static_cast<float>(rank));
    if (disc) painter.stroke_circle(disc->centre, disc->radius + kHaloPoints, {1.6f, fading});
  }
  if (const Disc* disc = discs.of(view.selected_node)) {
    painter.stroke_circle(disc->centre, disc->radius + 3.5f, {2.2f, theme::kAccent});
  }
}

void paint_hover_card(const gui::Canvas& canvas, Vec2 centre, std::string_view text) {
  constexpr gui::Frame kCard{.margin = {6, 3.5f}, .fill = theme::kToolBarFrame.fill, .radius = 5};
  constexpr gui::Font kFont{11};
  const Vec2 size = gui::text_size(text, kFont) + 2.0f * kCard.margin;
  const Vec2 corner = glm::max(glm::min(centre + Vec2(12, -18), canvas.rect.max - size), canvas.rect.min);
  canvas.painter.boxed_text(corner, gui::anchor::kTopLeft, text, kCard, theme::kText, kFont);
}

}  // namespace

void graph_diagram_ui(App& app, Vec2 size) {
  const SceneGraph& graph = app.scene.graph->built->graph;
  SceneGraphView& view = app.scene.graph->view;
  const bool of_spaces = view.level == GraphLevel::Spaces;
  const gui::Canvas canvas = gui::canvas("Diagram", size);
  canvas.painter.fill_rect(canvas.rect, theme::kDeepBackground.faded(0.6f), 8);
  if (graph_diagram(graph, view).nodes.empty()) {
    canvas.painter.text(canvas.rect.centre(), gui::anchor::kCentre,
                        of_spaces ? "No spaces in this scene." : "Nothing in this space.", theme::kMuted, {13});
    return;
  }

  pan_and_zoom(view, canvas);
  const Discs discs = place_discs(graph, view, app.settings.taxonomy, canvas.rect);
  paint_edges(canvas.painter, graph, view, discs);
  paint_nodes(canvas.painter, discs);
  paint_selection_rings(canvas.painter, view, discs);

  const Disc* hovered = canvas.pointer ? discs.under(*canvas.pointer) : nullptr;
  if (!hovered) return;
  paint_hover_card(canvas, hovered->centre, describe_scene_object(app, hovered->node));
  if (canvas.clicked) {
    select_graph_node(view, hovered->node);
    fly_to_graph_node(app, hovered->node);
  }
  if (canvas.double_clicked && of_spaces) show_space_contents(view, graph.spaces[hovered->node].id);
}

}  // namespace qeb::ui
