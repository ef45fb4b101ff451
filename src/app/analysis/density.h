#pragma once

// How a cloud that is too large to analyse whole is analysed: tile by tile, or as a thinned copy.

#include "app/confirmation.h"

namespace qeb {

// Whether segmentation and classification of the scene run in tiles: a wide plan, seen with the scene's Up axis, or a
// great many points.
bool analyses_in_tiles(const App& app);

// True if the analysis may go ahead on the cloud as it is. Otherwise the user is asked whether to thin the cloud, and
// a yes starts the analysis anew.
bool prepare_analysis_subset(App& app, AnalysisKind kind);

// Replaces the cloud by its thinned copy, for good, and starts the analysis.
void rerun_at_reduced_density(App& app, AnalysisKind kind);

// The "Full detail (tiled)" switch. Declined questions are asked again after it.
void set_tiled_analysis(App& app, bool tiled);

}  // namespace qeb
