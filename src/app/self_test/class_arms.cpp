#include <numeric>

#include "app/review/review.h"
#include "app/review/review_state.h"
#include "app/review/vocabulary.h"
#include "app/self_test/arms.h"

namespace qeb::chaos {
namespace {

// Paints four components with two added classes, and removes the lower class from under them.
void check_removal_keeps_meanings(Turn& turn, ReviewGrid& grid, uint8_t low, uint8_t high) {
  const Taxonomy& taxonomy = turn.app.settings.taxonomy;
  const std::string high_name(taxonomy.class_name(high));
  const std::string catch_all_name(taxonomy.class_name(taxonomy.catch_all_class()));

  std::map<size_t, uint8_t> painted;
  for (const uint8_t class_id : {high, low, high, low}) {
    const size_t component = turn.below(grid.size());
    painted[component] = grid.classes[component] = class_id;
  }
  require(remove_added_class(turn.app, low), "an added class must remove");
  for (const auto& [component, was] : painted) {
    const uint8_t is = grid.classes[component];
    require_equal(taxonomy.class_name(is), was == low ? catch_all_name : high_name,
                  "component {} was {} and is now {}, which names something else", component, was, is);
  }
}

// The histogram that the panels read must describe the labels as they are now, which every change to them recounts (the
// removal of a class among them). It ends at the highest class in use; the classes above it hold no points.
void check_histogram(const Labels& labels, const Taxonomy& taxonomy) {
  const std::span<const uint8_t> points = labels.class_labels ? std::span(*labels.class_labels) : std::span<uint8_t>();
  std::array<uint64_t, Taxonomy::kMaxClasses> labelled{};
  for (const uint8_t label : points) ++labelled[label];
  const std::vector<uint64_t>& counted = labels.class_counts;

  const size_t vocabulary = taxonomy.class_count();
  size_t in_use = 0;  // One past the highest class of the vocabulary that a point holds.
  for (size_t id = 0; id < vocabulary; ++id) in_use = labelled[id] > 0 ? id + 1 : in_use;
  require(counted.size() >= in_use, "class_counts is {} wide for a {}-class vocabulary", counted.size(), vocabulary);
  const auto in_vocabulary = std::span(counted).first(std::min(counted.size(), vocabulary));
  require(std::reduce(in_vocabulary.begin(), in_vocabulary.end()) <= points.size(),
          "the histogram counts more points than the cloud has");
  for (size_t id = 0; id < vocabulary; ++id) {
    const uint64_t held = at_or(counted, id, 0);
    require(held == labelled[id], "the histogram counts {} points of class {} where the labels hold {}", held, id,
            labelled[id]);
  }
}

void check_solo(Turn& turn, uint8_t class_id) {
  const size_t class_count = turn.app.settings.taxonomy.class_count();
  const ClassLayerState& layers = turn.scene.labels.class_layers = {.solo = class_id};
  require(!layers.is_drawn((class_id + 1) % class_count), "solo left another class on screen");
  // Holds by construction: a solo draws its own class alone, and one below the vocabulary's count is not 255.
  require(class_count == Taxonomy::kMaxClasses || !layers.is_drawn(255), "solo showed a class the list never saw");

  toggle_class_solo(turn.app, class_id);
  require_equal(layers.solo.has_value(), false, "a second solo of a class must end it");
  for (size_t id = 0; id < class_count; ++id) require(layers.is_drawn(id), "clearing a solo left classes hidden");
}

void check_lock(Turn& turn, ReviewGrid& grid) {
  const ComponentIds refined = refined_components(grid);
  if (refined.empty()) return;
  const uint8_t locked = grid.classes[refined.front()];
  set_class_locked(turn.app, locked, true);
  choose_active_class(turn.app, locked == 0 ? 1 : 0);
  click_component(turn.app, refined.front(), turn.now);
  require_equal(grid.classes[refined.front()], locked, "a locked class was painted away from in the shipped binary");
  set_class_locked(turn.app, locked, false);
}

// On a copy, so that the user's own names and colours stay.
void check_renaming(Taxonomy taxonomy, uint8_t class_id) {
  constexpr std::string_view kName = "Chaos Class";
  constexpr Rgb8 kColour{7, 8, 9};
  if (taxonomy.rename_class(class_id, kName)) require_equal(taxonomy.class_name(class_id), kName, "a rename");
  if (taxonomy.set_class_colour(class_id, kColour)) QEB_CHECK(taxonomy.class_colour(class_id) == kColour);

  if (class_id < taxonomy.template_class_count()) {
    const TemplateClass& original = template_info(taxonomy.class_template).classes[class_id];
    taxonomy.clear_override(class_id);
    require_equal(taxonomy.class_name(class_id), original.name, "resetting a template class did not restore its name");
    QEB_CHECK(taxonomy.class_colour(class_id) == original.colour);
  }
  for (const ClassOverride& edit : taxonomy.overrides) {
    require(edit.class_id < taxonomy.template_class_count(),
            "an override escaped the template range it is keyed against");
  }
}

bool same_labels(const PerPoint<uint8_t>& a, const PerPoint<uint8_t>& b) { return a == b || (a && b && *a == *b); }

}  // namespace

void check_added_classes(Turn& turn) {
  constexpr size_t kPaintedComponents = 4;
  ReviewGrid* grid = turn.scene.review->open_grid();
  if (!grid) return;
  Taxonomy& taxonomy = turn.app.settings.taxonomy;
  const auto low = taxonomy.add_class("chaos-lo");
  const auto high = taxonomy.add_class("chaos-hi");
  if (!low || !high) return;

  if (grid->size() >= kPaintedComponents) check_removal_keeps_meanings(turn, *grid, *low, *high);
  check_histogram(turn.scene.labels, taxonomy);
  remove_added_class(turn.app, taxonomy.class_count() - 1);
  turn.checks_passed();
}

void check_class_layers_and_names(Turn& turn) {
  const uint8_t class_id = turn.below(turn.app.settings.taxonomy.class_count());
  check_solo(turn, class_id);
  if (ReviewGrid* grid = turn.scene.review->open_grid()) check_lock(turn, *grid);
  check_renaming(turn.app.settings.taxonomy, class_id);
  turn.scene.labels.class_layers = {};
  turn.checks_passed();
}

void check_baseline(Turn& turn) {
  if (!turn.scene.store) return;
  const Labels& labels = turn.scene.labels;
  keep_classification_baseline(turn.app);
  require(labels.baseline_kept, "a snapshot left nothing to come back to");

  const PerPoint<uint8_t> classes = labels.class_labels;
  const PerPoint<uint8_t> baseline = labels.classification_baseline;
  swap_classification_baseline(turn.app);
  swap_classification_baseline(turn.app);
  require(same_labels(labels.class_labels, classes), "restoring twice did not put the classification back");
  require(same_labels(labels.classification_baseline, baseline), "restoring twice did not put the baseline back");
  require(labels.baseline_kept, "a round trip forgot that a baseline exists");
  turn.checks_passed();
}

}  // namespace qeb::chaos
