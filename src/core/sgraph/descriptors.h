#pragma once

#include <array>
#include <span>

#include "core/sgraph/scene_graph.h"

namespace qeb {

// Each value means one thing for an object and another for a space.
inline constexpr std::array<std::string_view, 18> kDescriptorValueNames{
    "log_area_or_points",           "extent0_or_compactness",    "extent1_or_height",
    "extent2_or_log_volume",        "elongation_or_inradius",    "flatratio_or_bounded",
    "planarity_or_doors",           "linearity_or_objects",      "flatness_or_roofed",
    "horizontality_or_widest_door", "above_floor_or_radius_q1",  "degree_or_radius_q2",
    "rel_touches_or_radius_q3",     "rel_supports_or_radius_q4", "rel_covers_or_radius_q5",
    "rel_coplanar_or_radius_q6",    "rel_parallel_or_radius_q7", "rel_near_or_radius_q8"};

// What an object or a space is like, wherever it lies and however it is turned.
struct Descriptor {
  std::vector<float> class_mix;  // The share of every class of the graph.
  std::array<float, kDescriptorValueNames.size()> values{};
  std::array<uint64_t, 3> wl{};  // Weisfeiler-Lehman labels of the graph one, two and three steps around it.
};

struct SceneDescriptors {
  std::vector<Descriptor> objects;
  std::vector<Descriptor> spaces;
};

SceneDescriptors sgraph_descriptors(const SceneGraph& graph);

// A weighted Euclidean distance. Class mixes count only if they have one length.
float descriptor_distance(const Descriptor& a, const Descriptor& b);

struct Resemblance {
  size_t position;
  float distance;
};

// The `count` others that are most like `list[own]`, the nearest first; none if `own` is outside the list.
std::vector<Resemblance> nearest_descriptors(std::span<const Descriptor> list, size_t own, size_t count);

}  // namespace qeb
