// Written by hand, for its fixed decimals and its one line per record.

#include "core/sgraph/export.h"
#include "core/sgraph/export_text.h"

namespace qeb {
namespace {

using namespace sgraph_text;

std::string number(double value, int decimals) { return std::isfinite(value) ? fixed(value, decimals) : "null"; }

std::string name_text(std::string_view name) { return '"' + json_escape(xml_escape(name)) + '"'; }

// "[a, b, c]"
template <class Items, class Text>
std::string list_of(const Items& items, Text text_of) {
  std::string text = "[";
  for (const auto& item : items) append(text, "{}{}", text.size() > 1 ? ", " : "", text_of(item));
  return text + "]";
}

std::string join_values(std::span<const float> values) {
  return list_of(values, [](float value) { return number(value, 5); });
}

std::string triple(DVec3 v, int decimals) {
  return fmt::format("[{}, {}, {}]", number(v.x, decimals), number(v.y, decimals), number(v.z, decimals));
}

// The member `key`: a list with one record on each line. `fields_of` gives the inside of the record at a position.
template <class Fields>
std::string record_lines(std::string_view key, size_t count, Fields fields_of) {
  std::string text = fmt::format("  \"{}\": [\n", key);
  for (size_t i = 0; i < count; ++i) append(text, "    {{{}}}{}\n", fields_of(i), i + 1 < count ? "," : "");
  return text + "  ]";
}

struct Writer {
  const SceneGraph& graph;
  DVec3 origin;
  const SceneDescriptors& descriptors;
  std::span<const std::string> class_names;

  std::string world(Vec3 position) const { return triple(origin + DVec3(position), 4); }

  std::string frame() const {
    const GraphFrame& frame = graph.frame;
    return fmt::format(R"(  "frame": {{"up": {}, "floor": {}, "ceiling": {}, "storey": {}, "cell": {}}})",
                       triple(frame.up, 5), number(frame.floor, 4), number(frame.ceiling, 4), number(frame.storey, 4),
                       number(frame.cell, 4));
  }

  std::string storeys() const {
    return R"(  "storeys": )" + list_of(graph.storeys, [](const Storey& storey) {
             return fmt::format(R"({{"floor": {}, "ceiling": {}}})", number(storey.floor, 3),
                                number(storey.ceiling, 3));
           });
  }

  std::string links() const {
    return R"(  "links": )" + list_of(graph.links, [&](const SpaceLink& link) {
             return fmt::format(R"({{"a": {}, "b": {}, "width_m": {}, "at": {}}})", link.a, link.b,
                                number(link.width, 3), world(link.at));
           });
  }

  std::string outline(const Space& space) const {
    const auto vertex = [&](Vec3 v) {
      return fmt::format("[{}, {}]", number(origin.x + v.x, 4), number(origin.y + v.y, 4));
    };
    return list_of(space.outline, [&](const auto& ring) { return list_of(ring, vertex); });
  }

  std::string space_fields(size_t i) const {
    const Space& space = graph.spaces[i];
    std::string text =
        fmt::format(R"("id": {}, "name": {}, "kind": "{}", "storey": {}, "centroid": {})", space.id,
                    name_text(space.name), space_kind_name(space.kind), space.storey, world(space.centroid));
    const std::pair<std::string_view, float> measures[] = {
        {"area_m2", space.area},     {"perimeter_m", space.perimeter}, {"height_m", space.height},
        {"volume_m3", space.volume}, {"inradius_m", space.inradius},   {"bounded", space.bounded},
        {"roofed", space.roofed}};
    for (const auto& [key, value] : measures) append(text, R"(, "{}": {})", key, number(value, 3));
    append(text, R"(, "members": [{}], "outline": {})", fmt::join(space.members, ", "), outline(space));
    if (i >= descriptors.spaces.size()) return text;

    const Descriptor& descriptor = descriptors.spaces[i];
    append(text, R"(, "descriptor": {}, "wl": [{}])", join_values(descriptor.values), fmt::join(descriptor.wl, ", "));
    if (!descriptor.class_mix.empty()) append(text, R"(, "class_mix": {})", join_values(descriptor.class_mix));
    return text;
  }

  std::string object_fields(size_t i) const {
    const GraphObject& object = graph.objects[i];
    std::string text = fmt::format(R"("id": {}, "class": {}, "points": {}, "centroid": {}, "extent_m": {})", object.id,
                                   object.class_id ? name_text(class_text(object, class_names)) : "null", object.points,
                                   world(object.centroid), triple(object.extent_m, 3));
    append(text, R"(, "horizontality": {}, "above_floor_m": {}, "space": {})", number(object.horizontality, 3),
           number(object.above_floor_m, 3),
           object.space == GraphObject::kNoSpace ? "null" : fmt::to_string(static_cast<uint32_t>(object.space)));
    if (i < descriptors.objects.size())
      append(text, R"(, "descriptor": {})", join_values(descriptors.objects[i].values));
    return text;
  }

  std::string relation_fields(size_t i) const {
    const Relation& relation = graph.relations[i];
    return fmt::format(R"("source": {}, "target": {}, "relation": "{}", "weight": {})", relation.source,
                       relation.target, relation_name(relation.kind), number(relation.weight, 4));
  }
};

}  // namespace

std::string export_sgraph_json(const SceneGraph& graph, DVec3 origin, const SceneDescriptors& descriptors,
                               std::span<const std::string> class_names) {
  const Writer writer{graph, origin, descriptors, class_names};
  const std::string members[] = {
      writer.frame(),
      writer.storeys(),
      record_lines("spaces", graph.spaces.size(), [&](size_t i) { return writer.space_fields(i); }),
      writer.links(),
      record_lines("objects", graph.objects.size(), [&](size_t i) { return writer.object_fields(i); }),
      record_lines("relations", graph.relations.size(), [&](size_t i) { return writer.relation_fields(i); })};
  return fmt::format("{{\n{}\n}}\n", fmt::join(members, ",\n"));
}

}  // namespace qeb
