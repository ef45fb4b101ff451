#pragma once

// Registering a comparison layer onto the primary cloud. The result waits until it is applied or discarded.

#include <string>

#include "core/analyze/fit_check.h"

namespace qeb {

struct AlignmentStart;
struct App;

// Below this share of matched points a registration should not be trusted.
inline constexpr float kReliableInlierFraction = 0.3f;

// The settings of the Align and Merge windows, which last for the run.
struct AlignSettings {
  float align_overlap = 0.8f;
  bool align_from_graph = false;
  bool merge_register = true;
};

// Why a result should not be applied as it stands, in a sentence for the user; empty when it can be trusted.
std::string alignment_doubt(const FitCheck& check);

// Registers the chosen layer, from where it is or from the match of the two scene graphs. The warnings of the
// registration before it go from the message bar.
void start_layer_alignment(App& app);

// Where a registration started, such as "from the scene graph" or "from where it is: the scene graph could not match".
std::string describe_start(const AlignmentStart& start);

void poll_alignment(App& app);

// Composes the waiting result with the layer's placement. Applied or discarded, the result takes the warnings of its
// registration from the message bar.
void apply_alignment_result(App& app);
void discard_alignment_result(App& app);

}  // namespace qeb
