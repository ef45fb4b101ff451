#include "app/colour/splat_colours.h"

#include "app/scene/scene_state.h"
#include "base/parallel.h"
#include "core/classify/taxonomy.h"
#include "core/segment/segment_colour.h"

namespace qeb {
namespace {

// Some of a splat's own colour is kept, so that the capture stays recognisable.
constexpr float kClassTintShare = 0.78f;
constexpr float kSegmentTintShare = 0.55f;

void tint(Vec3& colour, Rgb8 label_colour, float share) {
  colour = Vec3(label_colour) / 255.0f * share + glm::clamp(colour, 0.0f, 1.0f) * (1 - share);
}

SplatSet tint_by_class(SplatSet splats, const Labels& labels) {
  const auto classes = template_info(model_info(labels.class_kind).class_template).classes;
  parallel_for(splats.count, [&](size_t i) {
    const uint8_t id = at_or(*labels.class_labels, i, 0);
    tint(splats.colors[i], classes[std::min<size_t>(id, classes.size() - 1)].colour, kClassTintShare);
    if (!labels.class_layers.is_drawn(id)) splats.opacities[i] = 0;
  });
  return splats;
}

SplatSet tint_by_segment(SplatSet splats, std::span<const uint32_t> segments) {
  parallel_for(std::min<size_t>(splats.count, segments.size()),
               [&](size_t i) { tint(splats.colors[i], segment_colour(segments[i]), kSegmentTintShare); });
  return splats;
}

}  // namespace

std::optional<SplatSet> tinted_splats(const SceneState& scene) {
  const auto overlay = scene.colouring.overlay;
  if (!overlay || !has_overlay_data(scene, *overlay)) return std::nullopt;
  if (overlay == LabelOverlay::Classes) return tint_by_class(*scene.splats, scene.labels);
  if (overlay == LabelOverlay::Segments) return tint_by_segment(*scene.splats, *scene.labels.segment_labels);
  return std::nullopt;
}

}  // namespace qeb
