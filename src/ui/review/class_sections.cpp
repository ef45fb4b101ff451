#include "app/app.h"
#include "app/review/review.h"
#include "app/review/review_state.h"
#include "app/review/vocabulary.h"
#include "base/display.h"
#include "gui/gui.h"
#include "ui/icons.h"
#include "ui/review/review_ui.h"
#include "ui/review/sections.h"

namespace qeb::ui {
namespace {

constexpr gui::Frame kLayersBox{.margin = {6, 4}, .fill = gui::theme::kDeepBackground, .radius = 5};
constexpr float kLayerRowsHeight = 165;
constexpr float kChipRowsHeight = 84;
constexpr size_t kChipNameLength = 20;

gui::Icon colour_dot(gui::Colour colour) {
  return [colour](const gui::Painter& painter, gui::Rect rect, gui::Colour) {
    painter.fill_circle(rect.centre(), 4.5f, colour);
  };
}

void template_chooser(App& app) {
  const TaxonomyTemplate present = app.settings.taxonomy.class_template;
  gui::label("Vocabulary").size(12).muted();
  if (auto list =
          gui::combo("Vocabulary template", template_info(present).display_name, {.width = 120, .caption = false})) {
    for (const TaxonomyTemplate which : kTaxonomyTemplates) {
      if (gui::menu_item(template_info(which).display_name).selected(which == present))
        choose_class_template(app, which);
    }
  }
}

void class_layer_row(App& app, uint8_t id) {
  const Taxonomy& taxonomy = app.settings.taxonomy;
  const Labels& labels = app.scene.labels;
  const ClassLayerState& layers = labels.class_layers;
  const auto row = gui::row({.spacing = 6, .height = 20});
  if (auto right = gui::right_aligned()) {
    if (gui::button("edit").small().tip("Rename or recolour this class.")) open_class_editor(app, id);
    if (gui::chip("lock", layers.is_locked(id))
            .small()
            .tip("A locked class can be neither painted nor painted over.")) {
      set_class_locked(app, id, !layers.is_locked(id));
    }
    if (gui::chip("solo", layers.solo == id).small().tip("Show this class alone.")) toggle_class_solo(app, id);
    gui::label(fmt::format("{} pts", format_thousands(at_or(labels.class_counts, id, 0)))).size(11).muted();
  }
  if (eye_button("Show or hide this class", !layers.is_hidden(id))) set_class_hidden(app, id, !layers.is_hidden(id));
  gui::swatch(taxonomy.class_colour(id));
  gui::label(taxonomy.class_name(id)).size(12.5f).colour(layers.is_drawn(id) ? gui::theme::kText : gui::theme::kMuted);
}

bool is_untouched(const ClassLayerState& layers) {
  return layers.draws_all() && std::ranges::count(layers.locked, 1) == 0;
}

void class_template_editor(App& app, ClassEditor& editor, bool& open) {
  if (auto row = gui::row()) {
    gui::colour_field("Class colour", editor.colour);
    gui::text_field("Class name", editor.name).width(gui::available_size().x);
  }
  const auto row = gui::row();
  if (gui::primary_button("Apply")) return apply_class_editor(app);
  if (gui::button("Cancel")) open = false;
}

}  // namespace

void taxonomy_editor(App& app) {
  const Taxonomy& taxonomy = app.settings.taxonomy;
  const auto row = gui::wrapping_row();
  template_chooser(app);
  const bool entered = gui::text_field("New class", app.scene.review->new_class_name)
                           .placeholder("new class…")
                           .width(130)
                           .show()
                           .finished;
  if (gui::button("+ add").small() || (entered && gui::key_pressed(gui::Key::enter))) add_named_class(app);
  if (taxonomy.user_classes.empty()) return;

  if (auto menu = gui::menu_button("remove…", "Remove a class that you added.")) {
    for (size_t id = taxonomy.template_class_count(); id < taxonomy.class_count(); ++id) {
      if (gui::menu_item(fmt::format("🗙  {}", taxonomy.class_name(id)))) remove_added_class(app, id);
    }
  }
}

void class_layers_window(App& app) {
  const Taxonomy& taxonomy = app.settings.taxonomy;
  ReviewState& review = *app.scene.review;
  const auto scrolling = gui::scroll_area("Brush", kChipRowsHeight);
  const auto row = gui::wrapping_row();
  for (size_t id = 0; id < taxonomy.class_count(); ++id) {
    if (gui::chip(ellipsize_middle(taxonomy.class_name(id), kChipNameLength), review.grid->active_class == id)
            .small()
            .icon(colour_dot(taxonomy.class_colour(id)))
            .tip(id >= 1 && id <= 9 ? fmt::format("Paint with this class (key {})", id) : "Paint with this class")) {
      choose_active_class(app, id);
    }
  }
  if (gui::chip(is_untouched(app.scene.labels.class_layers) ? "layers" : "layers *", review.layers_open)
          .small()
          .tip("Hide, solo, lock, rename or recolour classes.")) {
    review.layers_open = !review.layers_open;
  }
}

void class_layers_box(App& app) {
  const auto box = gui::card(kLayersBox, {.spacing = 2});
  if (auto scrolling = gui::scroll_area("Class layers", kLayerRowsHeight)) {
    const auto rows = gui::column({.spacing = 2});
    for (size_t id = 0; id < app.settings.taxonomy.class_count(); ++id) class_layer_row(app, id);
  }
  if (!is_untouched(app.scene.labels.class_layers) && gui::button("show all").small().tip("Locks stay."))
    show_all_classes(app);
}

void class_editor_window(App& app) {
  auto& editor = app.scene.review->class_editor;
  if (!editor) return;
  bool open = true;
  if (auto window =
          gui::tool_window(fmt::format("Class {}", editor->class_id + 1), open, {.width = 260, .centred = true})) {
    class_template_editor(app, *editor, open);
  }
  if (!open) editor.reset();
}

}  // namespace qeb::ui
