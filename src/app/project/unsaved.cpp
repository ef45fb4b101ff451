#include "app/project/unsaved.h"

#include "app/app.h"
#include "app/project/project.h"
#include "app/review/review_state.h"

namespace qeb {
namespace {

template <class T>
bool same_array(const std::weak_ptr<T>& saved, const std::weak_ptr<T>& now) {
  return !saved.owner_before(now) && !now.owner_before(saved);
}

std::vector<uint8_t> class_ids_where(const std::function<bool(uint8_t)>& flagged) {
  std::vector<uint8_t> ids;
  for (size_t id = 0; id < Taxonomy::kMaxClasses; ++id) {
    if (flagged(static_cast<uint8_t>(id))) ids.push_back(static_cast<uint8_t>(id));
  }
  return ids;
}

bool same_content(const SavedContent& saved, const SavedContent& now) {
  return same_array(saved.segment_labels, now.segment_labels) && same_array(saved.class_labels, now.class_labels) &&
         same_array(saved.instance_labels, now.instance_labels) && saved.class_kind == now.class_kind &&
         saved.hidden_classes == now.hidden_classes && saved.locked_classes == now.locked_classes &&
         saved.placements == now.placements && saved.layers == now.layers && saved.measurement == now.measurement;
}

std::vector<fs::path> layer_paths(const SceneState& scene) {
  std::vector<fs::path> paths;
  for (const ComparisonLayer& layer : scene.comparison_layers) paths.push_back(layer.path);
  for (const KeptLayer& kept : scene.kept_layers) paths.push_back(kept.path);
  std::ranges::sort(paths);
  return paths;
}

void note_saved_layer(SceneState& scene, const fs::path& path) {
  std::vector<fs::path>& layers = scene.saved.layers;
  layers.insert(std::ranges::upper_bound(layers, path), path);
}

bool has_unapplied_paints(const SceneState& scene) {
  return scene.review->grid && scene.review->grid->painted_at.has_value();
}

}  // namespace

std::vector<uint8_t> hidden_class_ids(const ClassLayerState& classes) {
  return class_ids_where([&](uint8_t id) { return classes.is_hidden(id); });
}

std::vector<uint8_t> locked_class_ids(const ClassLayerState& classes) {
  return class_ids_where([&](uint8_t id) { return classes.is_locked(id); });
}

SavedContent saved_content_of(const SceneState& scene) {
  const Labels& labels = scene.labels;
  return {.segment_labels = labels.segment_labels,
          .class_labels = labels.class_labels,
          .instance_labels = labels.instance_labels,
          .class_kind = labels.class_kind,
          .hidden_classes = hidden_class_ids(labels.class_layers),
          .locked_classes = locked_class_ids(labels.class_layers),
          .placements = scene.layer_placements,
          .layers = layer_paths(scene),
          .measurement = scene.measurement};
}

void note_project_layer(SceneState& scene, uint64_t layer_id) {
  const auto placed = scene.layer_placements.find(layer_id);
  if (placed != scene.layer_placements.end()) scene.saved.placements.insert_or_assign(layer_id, placed->second);
  const auto layer = std::ranges::find(scene.comparison_layers, layer_id, &ComparisonLayer::item_id);
  if (layer != scene.comparison_layers.end()) note_saved_layer(scene, layer->path);
}

void keep_project_layer(SceneState& scene, KeptLayer kept) {
  note_saved_layer(scene, kept.path);
  scene.kept_layers.push_back(std::move(kept));
}

bool has_unsaved_changes(const App& app) {
  const SceneState& scene = app.scene;
  return !same_content(scene.saved, saved_content_of(scene)) || has_unapplied_paints(scene);
}

}  // namespace qeb
