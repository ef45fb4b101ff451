#pragma once

// Cutting the scene into components: fitted primitives, or the connected runs of labels that it already has.

#include <optional>
#include <string>
#include <vector>

#include "app/scene/labels.h"

namespace qeb {

struct App;
struct SceneState;

struct GroupingSource {
  enum class Kind : uint8_t { Primitives, Segments, Classes, Field };

  Kind kind = Kind::Primitives;
  size_t field_index = 0;

  bool operator==(const GroupingSource&) const = default;
};

// Primitives first, then whatever labels the scene has.
std::vector<GroupingSource> offered_grouping_sources(const SceneState& scene);

std::string grouping_source_name(const SceneState& scene, GroupingSource source);

// One label per point; none for primitives, and for a source that the scene lacks.
std::optional<std::vector<uint32_t>> source_point_labels(const SceneState& scene, GroupingSource source);

// The scene's class labels, else the cloud's "classification" column, else null.
PerPoint<uint8_t> effective_point_classes(const SceneState& scene);

// When it arrives, the result replaces the decomposition and opens in a new review grid.
void start_decompose_job(App& app, GroupingSource source = {});

// Drops the present components, keeping what was painted on the points, and builds others.
void regroup_components(App& app, GroupingSource source);

void poll_decomposition(App& app);

}  // namespace qeb
