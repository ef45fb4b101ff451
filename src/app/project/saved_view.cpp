#include "app/project/saved_view.h"

#include "app/placing/placing.h"
#include "app/scene/scene_state.h"
#include "base/hash.h"
#include "os/file.h"

namespace qeb {
namespace {

constexpr std::pair<std::string_view, LabelOverlay> kOverlayKeys[] = {
    {"instances", LabelOverlay::Instances}, {"classes", LabelOverlay::Classes}, {"segments", LabelOverlay::Segments}};

constexpr std::pair<std::string_view, ColourMode> kModeKeys[] = {
    {"deviation", ColourMode::deviation()}, {"height", ColourMode::height()}, {"normals", ColourMode::normals()}};

constexpr std::string_view kFieldPrefix = "field:";

std::span<const AttributeColumn> fields_of(const SceneState& scene) {
  return scene.store ? std::span(scene.store->attributes) : std::span<const AttributeColumn>();
}

// The in-memory and the out-of-core build order the same file differently; a sample of positions tells them apart.
uint64_t point_order_hash(Points points) {
  constexpr size_t kSamples = 256;
  uint64_t hash = kFnvOffsetBasis;
  for (size_t i = 0; i < points.size(); i += std::max<size_t>(1, points.size() / kSamples)) {
    hash = fnv1a(bytes_of_value(points[i].pos), hash);
  }
  return hash;
}

}  // namespace

std::string saved_view_key(const SceneState& scene) {
  for (const auto& [key, overlay] : kOverlayKeys) {
    if (scene.colouring.overlay == overlay && has_overlay_data(scene, overlay)) return std::string(key);
  }
  const ColourMode shown = scene.colouring.colour_mode;
  for (const auto& [key, mode] : kModeKeys) {
    if (shown == mode) return std::string(key);
  }
  const bool shows_field = shown.kind == ColourMode::Kind::Field && shown.field_index < fields_of(scene).size();
  return shows_field ? fmt::format("{}{}", kFieldPrefix, fields_of(scene)[shown.field_index].name) : "rgb";
}

void restore_saved_view(SceneState& scene, std::string_view saved) {
  Colouring& colouring = scene.colouring;
  colouring.overlay.reset();
  colouring.colour_mode = ColourMode::rgb();
  for (const auto& [key, overlay] : kOverlayKeys) {
    if (saved == key && has_overlay_data(scene, overlay)) colouring.overlay = overlay;
  }
  for (const auto& [key, mode] : kModeKeys) {
    if (saved == key && mode != ColourMode::deviation()) colouring.colour_mode = mode;
  }
  if (!saved.starts_with(kFieldPrefix)) return;
  if (const AttributeColumn* field = find_attribute(fields_of(scene), saved.substr(kFieldPrefix.size()))) {
    colouring.colour_mode = ColourMode::field(field - fields_of(scene).data());
  }
}

Fingerprint source_fingerprint(const SceneState& scene) {
  Fingerprint fingerprint{.points = scene.point_count()};
  if (const auto info = os::file_info(scene.source_path.value_or(""))) {
    fingerprint.len = info->size;
    fingerprint.mtime = saturate_cast<uint64_t>(info->modified_seconds);
  }
  if (scene.store)
    fingerprint.order = point_order_hash(unplaced_layer(scene, scene.items.front().id)->store->points.slice());
  return fingerprint;
}

}  // namespace qeb
