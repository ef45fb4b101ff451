#pragma once

#include <cstddef>
#include <string_view>

namespace qeb {

struct App;

// Empty when it can run.
std::string_view why_cannot_compare(const App& app);

// Measures the distance from every point of the cloud to a comparison layer: to its surface, if it came from a mesh.
void start_compare(App& app, size_t layer_index);

void poll_comparison(App& app);

}  // namespace qeb
