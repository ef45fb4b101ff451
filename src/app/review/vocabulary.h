#pragma once

// The user's actions on the class vocabulary and the class layers.

#include "core/classify/taxonomy.h"

namespace qeb {

struct App;

// Labels keep their numbers, and so take the new template's meanings.
void choose_class_template(App& app, TaxonomyTemplate chosen);

// Adds the class named in the entry field and makes it the brush.
void add_named_class(App& app);

// What had the class takes the catch-all, and later classes move down by one. False for a class of the template.
bool remove_added_class(App& app, uint8_t class_id);

void set_class_hidden(App& app, uint8_t class_id, bool hidden);
void toggle_class_solo(App& app, uint8_t class_id);
void set_class_locked(App& app, uint8_t class_id, bool locked);

// Locks stay.
void show_all_classes(App& app);

void open_class_editor(App& app, uint8_t class_id);

// Gives the class the editor's name and colour, and closes the editor.
void apply_class_editor(App& app);

}  // namespace qeb
