#pragma once

// The user's actions on the review grid. Paints change the grid at once and reach the points' labels a moment later.
// Without a grid they do nothing.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qeb {

struct App;
struct GridFilter;
struct SceneState;

// Empty when it can be opened.
std::string_view why_cannot_review(const App& app);

// Shows the grid over the components in hand. Without any, it builds some from the scene's labels first.
void open_review_grid(App& app);

// The grid and its marks stay.
void close_review_grid(App& app);

// Drops the decomposition and its grid, paints that have not reached the points included.
void forget_components(SceneState& scene);

// Starts the grid afresh from the points' classes, keeping its filters and its brush. False without a grid.
bool rebuild_review_grid(App& app);

// The "re-read" button.
void reread_review_grid(App& app);

// Writes waiting paints into the class labels, keeping a baseline first if there is none.
void apply_review_labels(App& app);

// Called every frame: applies the paints once the user has paused.
void apply_review_labels_when_due(App& app, double now);

// The components that the grid shows, in display order.
std::vector<uint32_t> shown_components(const App& app);

size_t review_page_size(const App& app);
size_t review_page_count(const App& app);

// Wraps around at both ends.
void step_review_page(App& app, int step);

void set_grid_filter(App& app, const GridFilter& filter);
void set_hide_labelled(App& app, bool hide);
void set_isolate(App& app, bool isolate);

// Beyond the vocabulary it chooses the last class.
void choose_active_class(App& app, size_t class_id);

// Paints the component with the active class, or takes that back.
void click_component(App& app, uint32_t id, double now);

void paint_picked(App& app, double now);

void keep_classification_baseline(App& app);

// Exchanges the class labels and the baseline, so that a second swap restores both.
void swap_classification_baseline(App& app);

}  // namespace qeb
