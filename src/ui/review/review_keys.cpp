#include "app/app.h"
#include "app/review/review.h"
#include "app/review/review_state.h"
#include "app/review/selection.h"
#include "ui/review/review_ui.h"

namespace qeb::ui {

using gui::character_key;
using gui::consume_key;
using gui::Key;

void review_keys(App& app, double now) {
  const ReviewGrid* grid = app.scene.review->open_grid();
  if (!grid || gui::typing()) return;
  if (consume_key(character_key('A'), gui::kCtrl)) select_all_shown(app);
  if (consume_key(character_key('C'))) clear_selection(app);
  for (char digit = '1'; digit <= '9'; ++digit) {
    if (consume_key(character_key(digit))) choose_active_class(app, digit - '0');
  }
  if (const auto tile = grid->hovered ? grid->hovered : grid->focused; consume_key(Key::enter) && tile) {
    click_component(app, *tile, now);
  }
  const bool forward = consume_key(Key::right);
  if (const bool back = consume_key(Key::left); back || forward) step_review_page(app, back ? -1 : 1);
}

void review_escape_key(App& app) {
  if (can_step_back_selection(app) && !gui::typing() && consume_key(Key::escape, gui::modifiers()))
    step_back_selection(app);
}

}  // namespace qeb::ui
