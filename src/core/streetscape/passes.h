#pragma once

// The passes that refine the street classes of the representatives.

#include "core/classify/neighbourhoods.h"
#include "core/streetscape/model.h"

namespace qeb {

// The majority, except that signs and wires, being small and thin, hold their own with a minority.
uint8_t street_vote(uint8_t own, const Votes& votes);

// Makes signs of the sign-shaped clusters that score at least half of `threshold` throughout and 0.6 somewhere.
void sign_recovery(const StreetModel& model, Classes& classes, std::span<const float> scores, float threshold);

// Resets the clusters of signs that break the limits to Others.
void sign_filter(const StreetModel& model, Classes& classes, const SignLimits& limits);

}  // namespace qeb
