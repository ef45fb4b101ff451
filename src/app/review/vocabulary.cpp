#include "app/review/vocabulary.h"

#include "app/app.h"
#include "app/report/report_state.h"
#include "app/review/review.h"
#include "app/review/review_state.h"

namespace qeb {
namespace {

// The ids of the classes after one of them was removed.
struct Renumbering {
  uint8_t removed;
  uint8_t last;  // Of the vocabulary as it was. Higher ids are a file's own codes, and stay.
  uint8_t catch_all;

  uint8_t operator()(uint8_t id) const { return id == removed ? catch_all : id - (id > removed && id <= last); }

  PerPoint<uint8_t> operator()(const PerPoint<uint8_t>& ids) const {
    return ids ? share(parallel_map(ids->size(), [&](size_t i) { return (*this)((*ids)[i]); })) : nullptr;
  }
};

void renumber_labels(Labels& labels, const Renumbering& renumber) {
  labels.set_classes(renumber(labels.class_labels));
  labels.classification_baseline = renumber(labels.classification_baseline);
  ClassLayerState& layers = labels.class_layers;
  for (std::vector<uint8_t>* flags : {&layers.shown, &layers.locked}) {
    if (renumber.removed < flags->size()) flags->erase(flags->begin() + renumber.removed);
  }
  if (layers.solo) layers.solo = layers.solo == renumber.removed ? std::nullopt : std::optional(renumber(*layers.solo));
}

void renumber_material(MaterialFlags& flags, uint8_t removed) {
  if (removed >= flags.size()) return;
  for (size_t id = removed; id + 1 < flags.size(); ++id) flags[id] = flags[id + 1];
  flags.set(flags.size() - 1);
}

void renumber_grid(ReviewGrid& grid, const Renumbering& renumber) {
  for (uint32_t id = 0; id < grid.size(); ++id) {
    if (grid.classes[id] == renumber.removed) grid.reviewed[id] = false;
    grid.classes[id] = renumber(grid.classes[id]);
    grid.classes_as_built[id] = renumber(grid.classes_as_built[id]);
  }
  grid.reviewed_in_baseline.clear();
  grid.point_classes_as_built = renumber(grid.point_classes_as_built);
  grid.active_class = renumber(grid.active_class);
  if (grid.filter.kind == GridFilter::Kind::Class && grid.filter.value >= renumber.removed) grid.filter = {};
}

}  // namespace

void choose_class_template(App& app, TaxonomyTemplate chosen) {
  Taxonomy& taxonomy = app.settings.taxonomy;
  if (chosen == taxonomy.class_template) return;
  auto& grid = app.scene.review->grid;
  const bool has_labels = app.scene.labels.class_labels || (grid && grid->reviewed_count() > 0);
  taxonomy.set_template(chosen);
  app.scene.review->class_editor.reset();
  if (grid && !has_labels) rebuild_review_grid(app);  // Its components wait in the old template's catch-all class.
  if (grid) choose_active_class(app, grid->active_class);
  if (grid && grid->filter.kind == GridFilter::Kind::Class && grid->filter.value >= taxonomy.class_count())
    grid->filter = {};

  const std::string_view name = template_info(chosen).display_name;
  if (has_labels) {
    app.messages.notify_warning(
        "Vocabulary changed to {}. Labels already assigned keep their index and so take that template's meaning for it "
        "- check anything you had already reviewed.",
        name);
  } else {
    app.messages.status("Labelling with the {} vocabulary.", name);
  }
  recolour_points(app);
}

void add_named_class(App& app) {
  Taxonomy& taxonomy = app.settings.taxonomy;
  const auto id = taxonomy.add_class(app.scene.review->new_class_name);
  if (!id) return app.messages.notify_warning("A class needs a name, and there is a ceiling of 256 of them.");
  app.scene.review->new_class_name.clear();
  choose_active_class(app, *id);
  app.messages.status("Added \"{}\" as class {}.", taxonomy.class_name(*id), *id);
}

bool remove_added_class(App& app, uint8_t class_id) {
  Taxonomy& taxonomy = app.settings.taxonomy;
  const std::string name(taxonomy.class_name(class_id));
  const Renumbering renumber{class_id, static_cast<uint8_t>(taxonomy.class_count() - 1), taxonomy.catch_all_class()};
  if (!taxonomy.remove_class(class_id)) return false;

  renumber_labels(app.scene.labels, renumber);
  renumber_material(app.report->settings.material_flags, class_id);
  if (auto& grid = app.scene.review->grid) renumber_grid(*grid, renumber);
  app.scene.review->class_editor.reset();
  recolour_points(app);
  app.messages.status("Removed \"{}\". What was painted with it is now {}.", name,
                      taxonomy.class_name(renumber.catch_all));
  return true;
}

void set_class_hidden(App& app, uint8_t class_id, bool hidden) {
  ClassLayerState& layers = app.scene.labels.class_layers;
  layers.set_hidden(class_id, hidden);
  if (hidden && layers.solo == class_id) layers.solo.reset();
  recolour_points(app);
}

void toggle_class_solo(App& app, uint8_t class_id) {
  auto& solo = app.scene.labels.class_layers.solo;
  solo = solo == class_id ? std::nullopt : std::optional(class_id);
  recolour_points(app);
}

void set_class_locked(App& app, uint8_t class_id, bool locked) {
  app.scene.labels.class_layers.set_locked(class_id, locked);
  app.messages.status("{} {}", app.settings.taxonomy.class_name(class_id),
                      locked ? "locked - it can no longer be painted, in either direction" : "unlocked");
}

void show_all_classes(App& app) {
  ClassLayerState& layers = app.scene.labels.class_layers;
  layers = {.locked = std::move(layers.locked)};
  recolour_points(app);
}

void open_class_editor(App& app, uint8_t class_id) {
  const Taxonomy& taxonomy = app.settings.taxonomy;
  app.scene.review->class_editor = {class_id, std::string(taxonomy.class_name(class_id)),
                                    taxonomy.class_colour(class_id)};
}

void apply_class_editor(App& app) {
  const auto editor = std::exchange(app.scene.review->class_editor, {});
  if (!editor) return;
  Taxonomy& taxonomy = app.settings.taxonomy;
  const std::string old_name(taxonomy.class_name(editor->class_id));
  taxonomy.rename_class(editor->class_id, editor->name);
  taxonomy.set_class_colour(editor->class_id, editor->colour);
  if (const std::string_view name = taxonomy.class_name(editor->class_id); name != old_name) {
    app.messages.status("\"{}\" is now \"{}\"", old_name, name);
  } else {
    app.messages.status("{} recoloured", name);
  }
  recolour_points(app);
}

}  // namespace qeb
