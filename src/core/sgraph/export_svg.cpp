#include <algorithm>
#include <ranges>

#include "core/sgraph/export.h"
#include "core/sgraph/export_text.h"

namespace qeb {
namespace {

using namespace sgraph_text;

constexpr float kMarginPixels = 20;
constexpr float kLinePixels = 12;

// Maps the plan onto a page on which its second axis points up.
struct Page {
  const GraphFrame& frame;
  Bounds plan;
  float scale;

  Vec2 size() const { return Vec2(plan.size()) * scale + 2 * kMarginPixels; }
  Vec2 pixel(Vec3 position) const {
    const Vec2 offset = (frame.plan(position) - Vec2(plan.min)) * scale;
    return {offset.x + kMarginPixels, size().y - kMarginPixels - offset.y};
  }
};

void append_label(std::string& svg, Vec2 at, int font_size, std::string_view colour, std::string_view text) {
  append(svg,
         "<text x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"{}\" fill=\"{}\" "
         "font-family=\"system-ui,sans-serif\">{}</text>\n",
         fixed(at.x, 1), fixed(at.y, 1), font_size, colour, text);
}

void append_space(std::string& svg, const Space& space, const Page& page) {
  std::string path;
  for (const auto& ring : space.outline) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const Vec2 pixel = page.pixel(ring[i]);
      append(path, "{}{},{} ", i == 0 ? 'M' : 'L', fixed(pixel.x, 1), fixed(pixel.y, 1));
    }
    path += "Z ";
  }
  append(svg,
         "<path d=\"{0}\" fill=\"{1}\" fill-opacity=\"0.28\" stroke=\"{1}\" stroke-width=\"1.5\" "
         "fill-rule=\"evenodd\"/>\n",
         path, space.kind == SpaceKind::Room ? "#4a9eff" : "#7bd389");
  const Vec2 centre = page.pixel(space.centroid);
  append_label(svg, centre, 11, "#e2e6ec", xml_escape(space.name));
  append_label(svg, centre + Vec2(0, kLinePixels), 9, "#8b93a1", fixed(space.area, 1) + " m²");
}

void append_opening(std::string& svg, const SpaceLink& link, const Page& page) {
  const Vec2 pixel = page.pixel(link.at);
  append(svg,
         "<circle cx=\"{}\" cy=\"{}\" r=\"3.5\" fill=\"none\" stroke=\"#e9b04a\" stroke-width=\"2\">"
         "<title>opening {} m</title></circle>\n",
         fixed(pixel.x, 1), fixed(pixel.y, 1), fixed(link.width, 2));
}

}  // namespace

PlanSvg export_plan_svg(const SceneGraph& graph, uint32_t storey, float scale) {
  auto spaces = graph.spaces | std::views::filter([&](const Space& space) { return space.storey == storey; });
  Page page{graph.frame, {}, scale};
  for (const Space& space : spaces) {
    for (const Vec3 vertex : std::views::join(space.outline)) page.plan.add(Vec3(graph.frame.plan(vertex), 0));
  }
  if (page.plan.empty()) return {};

  std::string svg;
  for (const Space& space : spaces) append_space(svg, space, page);
  for (const SpaceLink& link : graph.links) {
    if (std::ranges::find(spaces, link.a, &Space::id) != spaces.end()) append_opening(svg, link, page);
  }
  return {std::move(svg), page.size().x, page.size().y};
}

}  // namespace qeb
