#include "core/sgraph/match.h"

#include <algorithm>

namespace qeb {
namespace {

// Only this many of the most alike candidates are paired into hypotheses.
constexpr size_t kMaxHypothesisCandidates = 220;

// A building seldom repeats itself more than four times about one point.
constexpr size_t kMaxRivals = 3;

// Another reading of the rooms rivals the best unless its paired rooms differ this many times more in their
// descriptors, summed in squares...
constexpr float kRivalUnlikeness = 4;
// ...give or take this much per pair, about what the descriptors of one room in two surveys differ by anyway.
constexpr float kLikenessNoise = 0.03f;

using Motion = GraphMotion;

// What a motion makes of the candidates: the spaces it pairs one to one, how alike they are, how closely they meet.
struct Reading {
  Motion motion;
  size_t pairs = 0;
  float unlikeness = 0;  // Descriptor distances of the pairs, summed in squares.
  float squares = 0;     // Residuals of the pairs, in square metres.

  // More pairs first; among as many, the rooms more alike; then the closer fit. Where a building repeats itself, two
  // readings pair every room within the tolerance, and only how alike the paired rooms are tells them apart.
  bool better_than(const Reading& other) const {
    if (pairs != other.pairs) return pairs > other.pairs;
    if (unlikeness != other.unlikeness) return unlikeness < other.unlikeness;
    return squares < other.squares;
  }

  bool rivalled_by(const Reading& other) const {
    const float noise = static_cast<float>(pairs) * kLikenessNoise * kLikenessNoise;
    return other.pairs == pairs && other.unlikeness <= kRivalUnlikeness * unlikeness + noise;
  }
};

std::vector<SpaceMatch> find_candidates(const SceneGraph& first, std::span<const Descriptor> first_descriptors,
                                        const SceneGraph& second, std::span<const Descriptor> second_descriptors,
                                        const MatchOptions& options) {
  std::vector<SpaceMatch> candidates;
  for (uint32_t a = 0; a < first.spaces.size(); ++a) {
    std::vector<SpaceMatch> partners;
    for (uint32_t b = 0; b < second.spaces.size(); ++b) {
      if (options.same_kind && first.spaces[a].kind != second.spaces[b].kind) continue;
      partners.push_back({a, b, descriptor_distance(first_descriptors[a], second_descriptors[b])});
    }
    std::ranges::stable_sort(partners, total_less, &SpaceMatch::distance);
    candidates.insert(candidates.end(), partners.begin(), partners.begin() + std::min(options.k, partners.size()));
  }
  std::ranges::stable_sort(candidates, total_less, &SpaceMatch::distance);
  return candidates;
}

// Estimates motions from the centroids of paired spaces.
struct Aligner {
  const SceneGraph& first;
  const SceneGraph& second;
  float tolerance;
  Vec3 up = first.frame.up;

  Vec3 from(const SpaceMatch& pair) const { return first.spaces[pair.a].centroid; }
  Vec3 to(const SpaceMatch& pair) const { return second.spaces[pair.b].centroid; }
  Vec3 level_part(Vec3 v) const { return v - glm::dot(v, up) * up; }

  float squared_residual(const Motion& motion, const SpaceMatch& pair) const {
    return length_squared(motion.rotation * from(pair) + motion.translation - to(pair));
  }
  bool agrees(const Motion& motion, const SpaceMatch& pair) const {
    return squared_residual(motion, pair) <= tolerance * tolerance;
  }

  // The cosine and sine of the turn from `a` to `b`, both times the lengths of their level parts.
  Vec2 turn(Vec3 a, Vec3 b) const { return {glm::dot(level_part(a), level_part(b)), glm::dot(up, glm::cross(a, b))}; }

  Motion motion_of(Vec2 turn, Vec3 source, Vec3 target) const {
    const Quat rotation = glm::angleAxis(std::atan2(turn.y, turn.x), up);
    return {rotation, target - rotation * source};
  }

  // None unless the two pairs lie equally far apart in both scenes, and not one above the other.
  std::optional<Motion> hypothesis(const SpaceMatch& p, const SpaceMatch& q) const {
    const Vec3 in_first = from(q) - from(p);
    const Vec3 in_second = to(q) - to(p);
    const bool usable = std::abs(glm::length(in_first) - glm::length(in_second)) <= tolerance &&
                        std::min(length_squared(level_part(in_first)), length_squared(level_part(in_second))) >= 1e-6f;
    return usable ? std::optional(motion_of(turn(in_first, in_second), from(p), to(p))) : std::nullopt;
  }

  std::vector<SpaceMatch> one_to_one(const Motion& motion, std::span<const SpaceMatch> candidates) const {
    std::vector<bool> first_used(first.spaces.size()), second_used(second.spaces.size());
    std::vector<SpaceMatch> matches;
    for (SpaceMatch pair : candidates) {
      if (first_used[pair.a] || second_used[pair.b] || !agrees(motion, pair)) continue;
      first_used[pair.a] = second_used[pair.b] = pair.matched = true;
      matches.push_back(pair);
    }
    return matches;
  }

  Reading reading_of(const Motion& motion, std::span<const SpaceMatch> candidates) const {
    Reading reading{.motion = motion};
    for (const SpaceMatch& pair : one_to_one(motion, candidates)) {
      ++reading.pairs;
      reading.unlikeness += pair.distance * pair.distance;
      reading.squares += squared_residual(motion, pair);
    }
    return reading;
  }

  // Of every hypothesis, the best first.
  std::vector<Reading> readings(std::span<const SpaceMatch> candidates) const {
    const size_t tried = std::min(candidates.size(), kMaxHypothesisCandidates);
    std::vector<Reading> found;
    for (size_t i = 0; i < tried; ++i) {
      for (size_t j = i + 1; j < tried; ++j) {
        const auto motion = hypothesis(candidates[i], candidates[j]);
        if (motion) found.push_back(reading_of(*motion, candidates));
      }
    }
    std::ranges::stable_sort(found, [](const Reading& a, const Reading& b) { return a.better_than(b); });
    return found;
  }

  // Whether some space of the first scene lands further apart under the two motions than a pair may disagree.
  bool apart(const Motion& a, const Motion& b) const {
    return std::ranges::any_of(first.spaces, [&](const Space& space) {
      const Vec3 gap = a.rotation * space.centroid + a.translation - (b.rotation * space.centroid + b.translation);
      return length_squared(gap) > tolerance * tolerance;
    });
  }

  // The best reading, then those that fit about as well but move the rooms elsewhere, each elsewhere again. Where
  // the rooms cannot tell these apart, the one that leaves the first scene where it lies is all there is.
  std::vector<Motion> contenders(std::span<const Reading> readings) const {
    std::vector<Motion> found{readings.front().motion};
    for (const Reading& other : readings.subspan(1)) {
      if (found.size() > kMaxRivals || !readings.front().rivalled_by(other)) continue;
      if (std::ranges::all_of(found, [&](const Motion& kept) { return apart(kept, other.motion); }))
        found.push_back(other.motion);
    }
    const auto in_place = [&](const Motion& motion) { return !apart(motion, Motion()); };
    if (found.size() > 1 && std::ranges::count_if(found, in_place) == 1)
      return {*std::ranges::find_if(found, in_place)};
    return found;
  }

  // None where the pairs do not fix the turn.
  std::optional<Motion> least_squares(std::span<const SpaceMatch> matches) const {
    Vec3 source{}, target{};
    for (const SpaceMatch& pair : matches) {
      source += from(pair);
      target += to(pair);
    }
    source /= matches.size();
    target /= matches.size();
    Vec2 sum{};
    for (const SpaceMatch& pair : matches) sum += turn(from(pair) - source, to(pair) - target);
    if (std::abs(sum.x) < 1e-9f && std::abs(sum.y) < 1e-9f) return std::nullopt;
    return motion_of(sum, source, target);
  }
};

SpaceChange change_between(const Space* before, const Space* after, float residual = 0) {
  const Space nothing;
  const Space& first = before ? *before : nothing;
  const Space& second = after ? *after : nothing;
  return {.name = after ? second.name : first.name,
          .first_id = before ? std::optional(first.id) : std::nullopt,
          .second_id = after ? std::optional(second.id) : std::nullopt,
          .d_area = second.area - first.area,
          .d_volume = second.volume - first.volume,
          .d_members = static_cast<int32_t>(std::ssize(second.members) - std::ssize(first.members)),
          .residual = residual};
}

// The pairs that agree with `guess`, and the motion fitted to them.
GraphMatch fitted(const Aligner& aligner, std::span<const SpaceMatch> candidates, const Motion& guess,
                  const MatchOptions& options) {
  GraphMatch match{.matches = aligner.one_to_one(guess, candidates)};
  if (match.matches.size() < std::max<size_t>(options.min_matches, 1)) return match;
  const Motion motion = aligner.least_squares(match.matches).value_or(guess);
  float squares = 0;
  for (SpaceMatch& pair : match.matches) {
    pair.residual = std::sqrt(aligner.squared_residual(motion, pair));
    squares += pair.residual * pair.residual;
  }
  match.rotation = motion.rotation;
  match.translation = motion.translation;
  match.inliers = match.matches.size();
  match.rms = std::sqrt(squares / match.inliers);
  match.accepted = match.rms <= options.tolerance;
  return match;
}

}  // namespace

GraphMatch match_sgraphs(const SceneGraph& first, std::span<const Descriptor> first_descriptors,
                         const SceneGraph& second, std::span<const Descriptor> second_descriptors,
                         const MatchOptions& options) {
  if (first_descriptors.size() != first.spaces.size() || second_descriptors.size() != second.spaces.size()) return {};
  const auto candidates = find_candidates(first, first_descriptors, second, second_descriptors, options);
  const Aligner aligner{first, second, options.tolerance};
  const auto readings = aligner.readings(candidates);
  if (readings.empty()) return {};
  const std::vector<Motion> contenders = aligner.contenders(readings);

  GraphMatch match = fitted(aligner, candidates, contenders.front(), options);
  if (!match.accepted) return match;
  for (const Motion& rival : std::span(contenders).subspan(1)) {
    const GraphMatch other = fitted(aligner, candidates, rival, options);
    match.rivals.push_back({other.rotation, other.translation});
  }
  return match;
}

GraphMatch match_sgraphs_from(const SceneGraph& first, std::span<const Descriptor> first_descriptors,
                              const SceneGraph& second, std::span<const Descriptor> second_descriptors,
                              const GraphMotion& reading, const MatchOptions& options) {
  if (first_descriptors.size() != first.spaces.size() || second_descriptors.size() != second.spaces.size()) return {};
  const auto candidates = find_candidates(first, first_descriptors, second, second_descriptors, options);
  return fitted(Aligner{first, second, options.tolerance}, candidates, reading, options);
}

std::vector<SpaceChange> compare_spaces(const SceneGraph& first, const SceneGraph& second, const GraphMatch& match) {
  std::vector<bool> first_seen(first.spaces.size()), second_seen(second.spaces.size());
  std::vector<SpaceChange> changes;
  for (const SpaceMatch& pair : match.matches) {
    if (!pair.matched) continue;
    changes.push_back(change_between(&at(first.spaces, pair.a), &at(second.spaces, pair.b), pair.residual));
    first_seen[pair.a] = second_seen[pair.b] = true;
  }
  for (size_t i = 0; i < first.spaces.size(); ++i) {
    if (!first_seen[i]) changes.push_back(change_between(&first.spaces[i], nullptr));
  }
  for (size_t i = 0; i < second.spaces.size(); ++i) {
    if (!second_seen[i]) changes.push_back(change_between(nullptr, &second.spaces[i]));
  }
  std::ranges::stable_sort(changes, std::greater(),
                           [](const SpaceChange& change) { return total_order_key(std::abs(change.d_area)); });
  return changes;
}

}  // namespace qeb
