#pragma once

// The jobs that label every point: segmentation, then classification or instance finding over the segments.
// A starter whose job is already running does nothing.

#include <string_view>

namespace qeb {

struct App;

enum class AnalyzeMode { Classes, Instances };

void start_segmentation(App& app);

// Classifies with the chosen model, after segmenting if there are no segments yet.
void start_segment_then_classify(App& app);

// Needs segments.
void start_analyze(App& app, AnalyzeMode mode);

// Empty when it can run.
std::string_view why_cannot_segment(const App& app);
std::string_view why_cannot_classify(const App& app);
std::string_view why_cannot_find_instances(const App& app);

void poll_segmentation(App& app);
void poll_classification(App& app);

}  // namespace qeb
