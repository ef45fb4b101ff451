#include "core/streetscape/rules.h"

#include "core/classify/neighbourhoods.h"

namespace qeb {
namespace {

using namespace street_class;

// Heights above the terrain, in metres.
constexpr float kKerbHeight = 0.25f;
constexpr float kHeadHeight = 2.3f;  // Cars and bushes end below it.
constexpr float kLowestWire = 3.5f;
constexpr Interval kSignHeights{1, 7};

constexpr Interval kCarLengths{2.5f, 7};
constexpr Interval kCarWidths{0.9f, 2.6f};
constexpr Interval kCarHeights{1.1f, 2.2f};

// A neighbourhood rounder than this is foliage, not a surface.
constexpr float kFoliageSphericity = 0.08f;

float ramp(float value, float from, float to) { return std::clamp((value - from) / (to - from), 0.0f, 1.0f); }

// A sign is an upright retroreflective plate: among the brightest of the scene, far above its median, and not alone.
float sign_score(const StreetRepFeatures& f) {
  if (!kSignHeights.contains(f.height_above_ground)) return 0;
  const float brightness = ramp(std::min(f.intensity_own, f.near_intensity_p90), 0.98f, 0.995f);
  return brightness * ramp(f.intensity_log_ratio, 0.2f, 0.7f) * ramp(f.verticality, 0.5f, 0.8f);
}

// A scan line across a wall is as thin as a wire, but has more of the wall below it.
bool is_wire(const StreetRepFeatures& f) {
  const bool hangs_free = f.under_log_count < 1 && f.ledge_log_count < 2;
  return f.height_above_ground > kLowestWire && f.linearity > 0.85f && f.direction_verticality < 0.5f && hangs_free;
}

bool is_pole(const StreetRepFeatures& f) {
  const bool stands_alone = f.under_ratio > 0.15f || f.under_log_count == 0;
  return f.linearity > 0.85f && f.direction_verticality > 0.9f && f.column_span > 2 && stands_alone;
}

// In plan a wall is a line. Beside the ground, a crown or a corner it is not, and its own surface must tell.
bool is_wall(const StreetRepFeatures& f) {
  if (f.column_high < kHeadHeight) return false;
  const bool line_in_plan = f.extent_major > 1 && f.extent_minor < 0.2f * f.extent_major && f.column_span > 1;
  const bool upright_sheet = f.verticality > 0.65f && f.sphericity < 0.18f && f.planarity > f.sphericity;
  const bool broad_and_smooth = f.sphericity < kFoliageSphericity && f.extent_major > 1;
  return line_in_plan || (upright_sheet && (f.column_span > kHeadHeight || broad_and_smooth));
}

bool is_roof(const StreetRepFeatures& f) {
  return f.planarity > 0.3f && f.sphericity < 0.02f && f.verticality_std < 0.15f;
}

// Whatever is low and nothing else counts as Bushes until its whole object is judged.
uint8_t class_by_shape(const StreetRepFeatures& f) {
  if (f.height_above_ground < kKerbHeight) return Others;
  if (is_wire(f)) return Wires;
  if (is_pole(f)) return Poles;
  if (is_wall(f)) return Buildings;
  if (f.height_above_ground < kHeadHeight) return Bushes;
  return is_roof(f) ? Buildings : Trees;
}

// The length and width in plan of an object that may be turned any way.
Vec2 footprint(std::span<const uint32_t> members, const StreetModel& model) {
  const auto in_plan = [&](uint32_t rep) { return Vec3(model.frame.plan(model.reps.reps[rep]), 0); };
  Moments moments;
  for (const uint32_t rep : members) moments.add(in_plan(rep));
  const Vec3 along = principal_axes(moments.covariance()).direction();
  Interval length, width;
  for (const uint32_t rep : members) {
    length.add(glm::dot(along, in_plan(rep)));
    width.add(glm::cross(along, in_plan(rep)).z);
  }
  return {length.length(), width.length()};
}

// Close up, a car's panels and a clipped hedge can look alike; their sizes do not.
uint8_t class_of_low_object(std::span<const uint32_t> members, const StreetModel& model) {
  Interval heights;
  double sphericity = 0;
  double verticality = 0;
  for (const uint32_t rep : members) {
    heights.add(model.features[rep].height_above_ground);
    sphericity += model.features[rep].sphericity;
    verticality += model.features[rep].verticality;
  }
  const Vec2 size = footprint(members, model);
  if (kCarLengths.contains(size.x) && kCarWidths.contains(size.y) && kCarHeights.contains(heights.max)) return Cars;
  const bool is_barrier = verticality / members.size() > 0.6 && size.x > kCarLengths.min;
  if (is_barrier) return heights.max > kCarHeights.max ? Buildings : Others;
  if (sphericity / members.size() < kFoliageSphericity) return Others;
  return heights.max > kCarHeights.max ? Trees : Bushes;
}

}  // namespace

StreetLabels label_street_reps(const StreetModel& model, std::span<const StreetRepFeatures> features,
                               float sign_threshold) {
  auto scores = parallel_map(features.size(), [&](size_t rep) { return sign_score(features[rep]); });
  Classes classes = parallel_map(features.size(), [&](size_t rep) -> uint8_t {
    return scores[rep] > 0 && scores[rep] >= sign_threshold ? uint8_t{TrafficSigns} : class_by_shape(features[rep]);
  });
  const IndexLists objects =
      linked_clusters_of(vote_grid(model.reps), [&](size_t rep) { return classes[rep] == Bushes; });
  for (size_t i = 0; i < objects.size(); ++i) assign_class(objects[i], class_of_low_object(objects[i], model), classes);
  return {std::move(classes), std::move(scores)};
}

}  // namespace qeb
