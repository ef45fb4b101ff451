#include "core/sgraph/export.h"

#include <algorithm>

#include "core/sgraph/export_text.h"

namespace qeb {
namespace {

using namespace sgraph_text;

constexpr std::pair<std::string_view, std::string_view> kNodeKeys[] = {
    {"level", "string"}, {"name", "string"},   {"class", "string"}, {"kind", "string"}, {"points", "long"},
    {"area", "double"},  {"volume", "double"}, {"x", "double"},     {"y", "double"},    {"z", "double"}};

std::string data(std::string_view key, const auto& value) {
  return fmt::format(R"(<data key="{}">{}</data>)", key, value);
}

std::string position_data(DVec3 world) {
  return data("x", fixed(world.x, 4)) + data("y", fixed(world.y, 4)) + data("z", fixed(world.z, 4));
}

void append_nodes(std::string& text, const SceneGraph& graph, DVec3 origin, std::span<const std::string> class_names) {
  for (const Space& space : graph.spaces) {
    append(text, "<node id=\"s{}\">{}{}{}{}{}{}</node>\n", space.id, data("level", "space"),
           data("name", xml_escape(space.name)), data("kind", space_kind_name(space.kind)),
           data("area", fixed(space.area, 3)), data("volume", fixed(space.volume, 3)),
           position_data(origin + DVec3(space.centroid)));
  }
  for (const GraphObject& object : graph.objects) {
    append(text, "<node id=\"o{}\">{}{}{}{}</node>\n", object.id, data("level", "object"),
           data("class", xml_escape(class_text(object, class_names))), data("points", object.points),
           position_data(origin + DVec3(object.centroid)));
  }
}

void append_edges(std::string& text, const SceneGraph& graph) {
  struct Node {
    char level;
    uint32_t id;
  };
  size_t count = 0;
  const auto edge = [&](Node source, Node target, std::string_view relation, std::string_view weight) {
    append(text, "<edge id=\"e{}\" source=\"{}{}\" target=\"{}{}\">{}{}</edge>\n", count++, source.level, source.id,
           target.level, target.id, data("rel", relation), data("w", weight));
  };
  for (const Relation& relation : graph.relations) {
    edge({'o', relation.source}, {'o', relation.target}, relation_name(relation.kind), fixed(relation.weight, 4));
  }
  for (const SpaceLink& link : graph.links) edge({'s', link.a}, {'s', link.b}, "opening", fixed(link.width, 3));
  for (const GraphObject& object : graph.objects) {
    if (object.space != GraphObject::kNoSpace)
      edge({'s', static_cast<uint32_t>(object.space)}, {'o', object.id}, "contains", "1");
  }
}

// One line and one column whatever the name holds, even for a reader that only splits at commas.
std::string csv_name(std::string name) {
  std::ranges::replace(name, ',', ';');
  std::ranges::replace_if(name, [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return csv_field(name);
}

}  // namespace

std::string export_graphml(const SceneGraph& graph, DVec3 origin, std::span<const std::string> class_names) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n";
  for (const auto& [name, type] : kNodeKeys) {
    append(text, "<key id=\"{0}\" for=\"node\" attr.name=\"{0}\" attr.type=\"{1}\"/>\n", name, type);
  }
  text +=
      "<key id=\"rel\" for=\"edge\" attr.name=\"relation\" attr.type=\"string\"/>\n"
      "<key id=\"w\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
      "<graph edgedefault=\"undirected\">\n";
  append_nodes(text, graph, origin, class_names);
  append_edges(text, graph);
  return text + "</graph>\n</graphml>\n";
}

std::string export_spaces_csv(const SceneGraph& graph, std::span<const Descriptor> space_descriptors) {
  std::string text =
      fmt::format("id,name,kind,storey,area_m2,volume_m3,{},wl1,wl2,wl3\n", fmt::join(kDescriptorValueNames, ","));
  for (size_t i = 0; i < std::min(graph.spaces.size(), space_descriptors.size()); ++i) {
    const Space& space = graph.spaces[i];
    append(text, "{},{},{},{},{},{}", space.id, csv_name(space.name), space_kind_name(space.kind), space.storey,
           fixed(space.area, 4), fixed(space.volume, 4));
    for (const float value : space_descriptors[i].values) append(text, ",{}", fixed(value, 6));
    append(text, ",{}\n", fmt::join(space_descriptors[i].wl, ","));
  }
  return text;
}

}  // namespace qeb
