#pragma once

// Two scans of one building: which spaces are the same, how the scans lie to each other, and what has changed.

#include <glm/gtc/quaternion.hpp>

#include "core/sgraph/descriptors.h"

namespace qeb {

struct MatchOptions {
  size_t k = 6;  // Likely partners tried for every space.
  size_t min_matches = 3;
  float tolerance = 1.5f;  // Metres between centroids.
  bool same_kind = true;
};

struct SpaceMatch {
  uint32_t a;  // Positions in the two lists of spaces.
  uint32_t b;
  float distance;                                      // Between the descriptors.
  float residual = std::numeric_limits<float>::max();  // Metres after the fit, if there was one.
  bool matched = false;
};

// A turn about the first graph's up axis, then a shift.
struct GraphMotion {
  Quat rotation{1, 0, 0, 0};
  Vec3 translation{};
};

// `rotation`, about the first graph's up axis, and then `translation` carry the first scene onto the second.
struct GraphMatch {
  Quat rotation{1, 0, 0, 0};
  std::vector<SpaceMatch> matches;  // One to one, the most alike first.
  size_t inliers = 0;
  Vec3 translation{};
  float rms = kInfinity;
  bool accepted = false;
  // Other motions that pair as many rooms, about as alike: a building that repeats itself, whose rooms alone cannot
  // tell which is which. Empty when the match is unambiguous.
  std::vector<GraphMotion> rivals;
};

// The descriptors are those of each graph's spaces.
GraphMatch match_sgraphs(const SceneGraph& first, std::span<const Descriptor> first_descriptors,
                         const SceneGraph& second, std::span<const Descriptor> second_descriptors,
                         const MatchOptions& options = {});

// The match as `reading`, a motion of the first scene onto the second, pairs the spaces; it has no rivals. For a
// reading that something other than the rooms has chosen among a match and its rivals.
GraphMatch match_sgraphs_from(const SceneGraph& first, std::span<const Descriptor> first_descriptors,
                              const SceneGraph& second, std::span<const Descriptor> second_descriptors,
                              const GraphMotion& reading, const MatchOptions& options = {});

// The second graph's figures less the first's. A space that one graph lacks counts there as nothing.
struct SpaceChange {
  std::string name;
  std::optional<uint32_t> first_id;
  std::optional<uint32_t> second_id;
  float d_area = 0;
  float d_volume = 0;
  int32_t d_members = 0;
  float residual = 0;
};

// Every space of both graphs, the greatest change of area first.
std::vector<SpaceChange> compare_spaces(const SceneGraph& first, const SceneGraph& second, const GraphMatch& match);

}  // namespace qeb
