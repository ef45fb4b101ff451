#include "core/sgraph/descriptors.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "base/hash.h"
#include "core/sgraph/rings.h"

namespace qeb {
namespace {

using Values = decltype(Descriptor::values);
using RelationCounts = std::array<float, std::size(kRelationNames)>;
using Neighbours = std::vector<std::vector<size_t>>;

constexpr Values kWeights{2,    1.5f, 1,    1.5f, 1,    1,    0.7f, 0.15f, 0.5f,
                          0.5f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f,  0.4f};

Descriptor make_descriptor(const SceneGraph& graph, std::span<const uint32_t> members, const Values& values) {
  Descriptor descriptor{std::vector<float>(graph.class_count), values};
  std::ranges::replace_if(descriptor.values, [](float value) { return !std::isfinite(value); }, 0.0f);
  float classified = 0;
  for (const uint32_t member : members) {
    const auto id = member < graph.objects.size() ? graph.objects[member].class_id : std::nullopt;
    if (!id || *id >= graph.class_count) continue;
    ++descriptor.class_mix[*id];
    ++classified;
  }
  for (float& share : descriptor.class_mix) share /= std::max(classified, 1.0f);
  return descriptor;
}

Values object_values(const GraphObject& object, const RelationCounts& relations, const GraphFrame& frame) {
  const float storey = std::max(frame.storey, 0.001f);
  const Vec3 extent = object.extent_m;
  const float longest = std::max(extent[0], 0.0001f);
  const float degree = std::reduce(relations.begin(), relations.end());
  Values values{std::log10(std::max<float>(object.points, 1)),
                extent[0] / storey,
                extent[1] / storey,
                extent[2] / storey,
                extent[1] / longest,
                extent[2] / longest,
                object.planarity,
                object.linearity,
                object.flatness,
                object.horizontality,
                std::clamp(object.above_floor_m / storey, -2.0f, 4.0f),
                std::min(degree / 8, 2.0f)};
  std::ranges::transform(relations, values.end() - relations.size(),
                         [&](float count) { return count / std::max(degree, 1.0f); });
  return values;
}

// Eight quantiles of the distance from the centroid to places evenly spaced along the outer ring.
std::array<float, 8> radius_profile(const Space& space, const GraphFrame& frame) {
  const Ring ring = outer_ring_in_plan(space, frame);
  const float length = ring_length(ring);
  if (!(length >= 0.0001f)) return {};

  const auto side_end = [&](size_t side) { return ring[(side + 1) % ring.size()]; };
  const auto side_length = [&](size_t side) { return glm::distance(ring[side], side_end(side)); };
  std::array<float, 64> radii;
  size_t side = 0;
  float before_side = 0;
  for (size_t k = 0; k < radii.size(); ++k) {
    const float along = k * length / radii.size();
    while (side + 1 < ring.size() && along > before_side + side_length(side)) before_side += side_length(side++);
    const float share =
        side_length(side) > 1e-6f ? std::clamp((along - before_side) / side_length(side), 0.0f, 1.0f) : 0;
    radii[k] = glm::distance(glm::mix(ring[side], side_end(side), share), frame.plan(space.centroid));
  }
  std::ranges::sort(radii, total_less);
  std::array<float, 8> profile;
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = radii[8 * i + 4];
  return profile;
}

Values space_values(const Space& space, const SceneGraph& graph) {
  const auto openings = graph_neighbours(graph, space.id);
  float widest = 0;
  for (const SpaceNeighbour& opening : openings) widest = std::max(widest, opening.width);
  const float area = std::max(space.area, 0.001f);
  const float size = std::sqrt(area);
  const float perimeter = std::max(space.perimeter, 0.001f);
  Values values{std::log10(area),
                std::min(4 * kPi * area / (perimeter * perimeter), 2.0f),
                space.height / 3,
                std::log10(std::max(space.volume, 0.001f)),
                space.inradius / size,
                space.bounded,
                std::min(0.25f * openings.size(), 2.0f),
                std::log10(space.members.size() + 1.0f),
                space.roofed,
                widest / 3};
  const auto profile = radius_profile(space, graph.frame);
  std::ranges::transform(profile, values.end() - profile.size(), [&](float radius) { return radius / size; });
  return values;
}

uint64_t initial_label(const Values& values) {
  uint64_t label = kFnvOffsetBasis;
  for (size_t i = 0; i < values.size(); ++i) {
    const auto quarters = static_cast<int64_t>(std::clamp(std::round(4 * values[i]), -64.0f, 64.0f));
    label = (label ^ (quarters + i) * kFnvPrime) * kFnvPrime;
  }
  return label;
}

void refine_labels(std::span<Descriptor> nodes, const Neighbours& neighbours) {
  constexpr uint64_t kGoldenRatioBits = 0x9e3779b97f4a7c15;
  std::vector<uint64_t> labels(nodes.size());
  std::ranges::transform(nodes, labels.begin(), initial_label, &Descriptor::values);
  std::vector<uint64_t> around;
  for (size_t round = 0; round < Descriptor().wl.size(); ++round) {
    for (size_t i = 0; i < nodes.size(); ++i) {
      around.clear();
      for (const size_t other : neighbours[i]) around.push_back(labels[other]);
      std::ranges::sort(around);
      uint64_t label = labels[i] ^ kGoldenRatioBits;
      for (const uint64_t other : around) label = std::rotl((label ^ other) * kFnvPrime, 7);
      nodes[i].wl[round] = label;
    }
    for (size_t i = 0; i < nodes.size(); ++i) labels[i] = nodes[i].wl[round];
  }
}

void connect(Neighbours& neighbours, size_t a, size_t b) {
  neighbours[a].push_back(b);
  neighbours[b].push_back(a);
}

std::vector<Descriptor> describe_objects(const SceneGraph& graph) {
  std::vector<RelationCounts> counts(graph.objects.size());
  Neighbours neighbours(graph.objects.size());
  for (const Relation& relation : graph.relations) {
    for (const uint32_t end : {relation.source, relation.target}) ++at(counts, end)[std::to_underlying(relation.kind)];
    connect(neighbours, relation.source, relation.target);
  }
  std::vector<Descriptor> descriptors;
  descriptors.reserve(graph.objects.size());
  for (uint32_t i = 0; i < graph.objects.size(); ++i) {
    descriptors.push_back(make_descriptor(graph, {&i, 1}, object_values(graph.objects[i], counts[i], graph.frame)));
  }
  refine_labels(descriptors, neighbours);
  return descriptors;
}

std::vector<Descriptor> describe_spaces(const SceneGraph& graph) {
  std::vector<Descriptor> descriptors;
  std::map<uint32_t, size_t> positions;
  for (const Space& space : graph.spaces) {
    positions.emplace(space.id, descriptors.size());
    descriptors.push_back(make_descriptor(graph, space.members, space_values(space, graph)));
  }
  Neighbours neighbours(graph.spaces.size());
  for (const SpaceLink& link : graph.links) {
    if (positions.contains(link.a) && positions.contains(link.b))
      connect(neighbours, positions[link.a], positions[link.b]);
  }
  refine_labels(descriptors, neighbours);
  return descriptors;
}

}  // namespace

SceneDescriptors sgraph_descriptors(const SceneGraph& graph) {
  return {describe_objects(graph), describe_spaces(graph)};
}

float descriptor_distance(const Descriptor& a, const Descriptor& b) {
  const auto squared = [](float difference) { return difference * difference; };
  float sum = 0;
  for (size_t i = 0; i < kWeights.size(); ++i) sum += kWeights[i] * squared(a.values[i] - b.values[i]);
  if (a.class_mix.size() == b.class_mix.size()) {
    for (size_t i = 0; i < a.class_mix.size(); ++i) sum += squared(a.class_mix[i] - b.class_mix[i]);
  }
  return std::sqrt(sum);
}

std::vector<Resemblance> nearest_descriptors(std::span<const Descriptor> list, size_t own, size_t count) {
  std::vector<Resemblance> nearest;
  if (own >= list.size()) return nearest;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i != own) nearest.push_back({i, descriptor_distance(list[own], list[i])});
  }
  std::ranges::stable_sort(nearest, total_less, &Resemblance::distance);
  nearest.resize(std::min(count, nearest.size()));
  return nearest;
}

}  // namespace qeb
