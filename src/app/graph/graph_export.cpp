#include "app/graph/graph_export.h"

#include "app/app.h"
#include "app/graph/graph_state.h"
#include "core/sgraph/export.h"
#include "os/file.h"

namespace qeb {
namespace {

constexpr float kPlanPixelsPerMetre = 28;

constexpr std::string_view kPlanHead =
    "<!doctype html><meta charset=\"utf-8\"><title>Floor plan</title><style>"
    "body{background:#090b0f;color:#e2e6ec;font:13px system-ui,sans-serif;margin:0;padding:24px}"
    "h1{font-size:15px;font-weight:600;margin:0 0 4px}p{color:#8b93a1;margin:0 0 18px}"
    "svg{background:#14171d;border-radius:8px;border:1px solid #262b35;margin-bottom:20px}</style>\n";

std::string floor_plan_page(const SceneGraph& graph) {
  const size_t rooms = std::ranges::count(graph.spaces, SpaceKind::Room, &Space::kind);
  std::string page = fmt::format("{}<h1>Floor plan</h1><p>{} enclosed, {} open · {} openings</p>\n", kPlanHead, rooms,
                                 graph.spaces.size() - rooms, graph.links.size());
  for (uint32_t storey = 0; storey < graph.storeys.size(); ++storey) {
    const PlanSvg plan = export_plan_svg(graph, storey, kPlanPixelsPerMetre);
    if (plan.svg.empty()) continue;
    page += fmt::format(
        "<div><b>storey {0}</b></div>\n<svg width=\"{1:.0f}\" height=\"{2:.0f}\" viewBox=\"0 0 {1:.0f} {2:.0f}\">\n"
        "{3}</svg>\n",
        storey, plan.width, plan.height, plan.svg);
  }
  return page;
}

std::vector<std::string> class_names(const Taxonomy& taxonomy) {
  std::vector<std::string> names;
  names.reserve(taxonomy.class_count());
  for (size_t id = 0; id < taxonomy.class_count(); ++id) names.emplace_back(taxonomy.class_name(id));
  return names;
}

std::string export_text(const App& app, GraphExport kind) {
  const auto& [graph, descriptors] = *app.scene.graph->built;
  const DVec3 origin = app.scene.scene_origin;
  switch (kind) {
    case GraphExport::Plan: return floor_plan_page(graph);
    case GraphExport::Csv: return export_spaces_csv(graph, descriptors.spaces);
    case GraphExport::GraphMl: return export_graphml(graph, origin, class_names(app.settings.taxonomy));
    case GraphExport::Json: return export_sgraph_json(graph, origin, descriptors, class_names(app.settings.taxonomy));
  }
  std::unreachable();
}

}  // namespace

void export_scene_graph(App& app, GraphExport kind, const fs::path& path) {
  if (!app.scene.graph->built) return app.messages.status("No graph to export.");
  const Status written = os::write_file(path, export_text(app, kind));
  if (!written) return app.messages.status("Export failed: {}", written.error().chain());
  app.messages.status("Scene graph exported » {}", path);
}

}  // namespace qeb
