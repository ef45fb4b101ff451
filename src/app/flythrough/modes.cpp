#include "app/flythrough/modes.h"

#include "app/scene/scene_state.h"
#include "base/text.h"

namespace qeb {
namespace {

std::string column_key(std::string_view name) {
  std::string key;
  for (const char32_t character : decode_utf8(to_lower(name))) {
    const bool kept = (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9');
    key += kept ? static_cast<char>(character) : '_';
  }
  return key.empty() ? "field" : key;
}

std::string unused_key(const std::string& wanted, std::span<const FlythroughMode> modes) {
  std::string key = wanted;
  for (int number = 2; std::ranges::count(modes, key, &FlythroughMode::key) > 0; ++number) {
    key = fmt::format("{}_{}", wanted, number);
  }
  return key;
}

// They go before the voxel and segment modes, whose keys they must avoid like all the others.
void insert_column_modes(std::vector<FlythroughMode>& modes, std::span<const AttributeColumn> columns) {
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string key = unused_key(column_key(columns[i].name), modes);
    modes.insert(std::ranges::find(modes, "voxel", &FlythroughMode::key),
                 {key, "Colour by " + replace_all(key, "_", " "), {.colour_mode = ColourMode::field(i)}});
  }
}

}  // namespace

std::vector<FlythroughMode> flythrough_modes(const SceneState& scene) {
  std::vector<FlythroughMode> modes = {
      {std::string(kDefaultFlythroughMode), "Surfaces (lit, RGB)", {}},
      {"surfaces_flat", "Surfaces · EDL off", {.edl_enabled = false}},
      {"edl_points", "EDL points (crisp)", {.surface_recon = false}},
  };
  if (scene.store) {
    modes.push_back({"height", "Colour by height", {.colour_mode = ColourMode::height()}});
    modes.push_back({"normals", "Colour by normals", {.colour_mode = ColourMode::normals()}});
    modes.push_back({"voxel", "Voxel view", {.voxel_view = true}});
  }
  modes.push_back({.key = "segments",
                   .label = "Segment colours",
                   .view = {.overlay = LabelOverlay::Segments},
                   .missing = scene.labels.segment_labels ? "" : "Run Process › Unsupervised Segmentation first"});
  if (scene.store) insert_column_modes(modes, scene.store->attributes);
  return modes;
}

}  // namespace qeb
