#pragma once

#include "gpu/adapter.h"

namespace qeb {

struct App;
struct Prefs;

// Sets at once the view settings that decide how hard the GPU works.
enum class QualityPreset : uint8_t { Eco, Balanced, Premium };

void apply_quality_preset(App& app, QualityPreset preset);

// The preset that the settings look like, if any.
std::optional<QualityPreset> matching_quality_preset(const Prefs& settings);

// On the first start only: Eco for an integrated or software GPU. Later starts give Eco settings their point budget.
void choose_startup_quality(App& app, const gpu::AdapterInfo& adapter);

}  // namespace qeb
