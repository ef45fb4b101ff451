#pragma once

// The user's ways of picking components, in the grid and in the 3D view. They pick only what the grid shows, and do
// nothing without a grid. Window positions are in points.

#include <span>

#include "base/math.h"

namespace qeb {

struct App;

void select_all_shown(App& app);
void select_matching(App& app);
void clear_selection(App& app);

// Lets go of the picks that a filter has hidden, and says so.
void release_hidden_picks(App& app);

// These pick the components whose centre lies inside, or toggle them, and return the number of picks afterwards.
size_t box_pick_components(App& app, Vec2 corner, Vec2 opposite, bool toggle);
size_t lasso_pick_components(App& app, std::span<const Vec2> lasso, bool toggle);

// Toggles the component under the pointer, or picks the range up to it, and turns to its page.
void pick_component_at(App& app, Vec2 pointer, bool range);

// Flies to the component under the pointer and turns to its page.
void focus_component_at(App& app, Vec2 pointer);

// Whether Escape has anything to undo.
bool can_step_back_selection(const App& app);

// Ends a drag, or else lets go of the picks, or else ends a solo.
void step_back_selection(App& app);

}  // namespace qeb
