#include "app/placing/alignment.h"

#include "app/app.h"
#include "app/graph/layer_graph.h"
#include "app/placing/placing.h"
#include "core/sgraph/match.h"

namespace qeb {
namespace {

constexpr float kNoOverlapFraction = 0.05f;

// The starts that the match of the two scene graphs gives: one, or one for every way that a building which repeats
// itself can be read. None without an accepted match.
std::vector<RigidTransform> seeds_from_graphs(const SceneState& scene, const PointStore& layer) {
  const auto& primary = scene.graph->built;
  const auto own = primary ? graph_of_layer(layer, up_direction(scene.up_axis)) : std::nullopt;
  if (!own) return {};
  const GraphMatch match =
      match_sgraphs(own->graph, own->descriptors.spaces, primary->graph, primary->descriptors.spaces);
  if (!match.accepted) return {};
  std::vector<RigidTransform> seeds{{match.rotation, match.translation}};
  for (const GraphMotion& rival : match.rivals) seeds.push_back({rival.rotation, rival.translation});
  return seeds;
}

// The fit kept of those from every start, and whether the others left no doubt about it.
struct StartedFit {
  CheckedRegistration found;
  bool decisive;
};

// Of the fits from every start, the one that `preferred_fit` keeps; none when cancelled.
std::optional<StartedFit> register_from(PositionView layer, PositionView primary,
                                        std::span<const RigidTransform> starts, const RegistrationSettings& settings,
                                        Progress& progress) {
  std::vector<CheckedRegistration> fits;
  for (const RigidTransform& start : starts) {
    auto found = register_and_check(layer, primary, start, settings, progress);
    if (!found) return std::nullopt;
    fits.push_back(std::move(*found));
  }
  const PreferredFit preferred = preferred_fit(fits).value();
  return StartedFit{std::move(fits[preferred.index]), preferred.decisive};
}

// Warns in the status line and the message bar of something that holds while this registration's result waits.
template <class... Args>
void warn_of_alignment(App& app, fmt::format_string<Args...> format, Args&&... args) {
  app.messages.notify_warning(format, std::forward<Args>(args)...);
  app.scene.placing->alignment_notices.push_back(app.messages.notice->text);
}

// `placement` followed by `motion`, about the same pivot.
Placement composed(Placement placement, const RigidTransform& motion) {
  const glm::dquat rotation = glm::normalize(glm::dquat(motion.rotation) * glm::dquat(placement_rotation(placement)));
  const DVec3 angles = glm::eulerAngles(rotation);
  placement.translate = motion.apply(placement.translate + placement.pivot) - placement.pivot;
  placement.roll_deg = static_cast<float>(to_degrees(angles.x));
  placement.pitch_deg = static_cast<float>(to_degrees(angles.y));
  placement.yaw_deg = static_cast<float>(to_degrees(angles.z));
  return placement;
}

}  // namespace

std::string alignment_doubt(const FitCheck& check) {
  constexpr std::string_view kAdvice = "Move the layer closer by hand and align again.";
  if (!check.judged()) {
    return fmt::format("The fit looks wrong: too little of the layer found the reference to judge the fit. {}",
                       kAdvice);
  }
  if (!check.covers()) {
    return fmt::format("The fit looks wrong: only {:.0f} % of the layer lies on the reference. {}",
                       check.on_reference * 100, kAdvice);
  }
  if (!check.holds()) {
    return fmt::format(
        "The fit looks wrong: {:.0f} % of the layer lies on the reference, but mostly on surfaces that it could still "
        "slide or turn along. {}",
        check.on_reference * 100, kAdvice);
  }
  if (!check.stable()) {
    return fmt::format(
        "The fit looks wrong: started again from where it ended, it moves the layer another {:.3f} m. {}",
        check.restart_shift, kAdvice);
  }
  return {};
}

void start_layer_alignment(App& app) {
  SceneState& scene = app.scene;
  PlacingState& placing = *scene.placing;
  if (scene.jobs.alignment.running()) return;
  if (!scene.store) return app.messages.notify_warning("Load a point cloud first — it is what the layer aligns onto.");
  if (placing.align_layer >= scene.comparison_layers.size()) {
    return app.messages.notify_warning("Add a second cloud as a layer first (File › Add Layer…).");
  }

  const ComparisonLayer& layer = scene.comparison_layers[placing.align_layer];
  drop_alignment_result(app);
  auto seeds = app.aligning.align_from_graph ? seeds_from_graphs(scene, *layer.store) : std::vector<RigidTransform>();
  if (app.aligning.align_from_graph && seeds.empty()) {
    warn_of_alignment(
        app,
        "The scene graph could not match the two clouds, so ICP will start from where the layer is. Both need rooms to "
        "match on: build the graph on each, or place the layer roughly by hand first.");
  }

  placing.aligning_id = layer.item_id;
  const RegistrationSettings settings{.overlap = app.aligning.align_overlap};
  const AlignmentStart start{.from_graph = app.aligning.align_from_graph, .readings = seeds.size()};
  if (seeds.empty()) seeds.emplace_back();
  scene.jobs.alignment.start("qeb-icp", [layer, primary = scene.store, seeds, settings, start](Progress& progress) {
    const auto fit = register_from(layer.store->points.slice(), primary->points.slice(), seeds, settings, progress);
    if (!fit) return std::optional<AlignmentResult>();
    const AlignmentStart started{start.from_graph, start.readings, fit->decisive};
    return std::optional(AlignmentResult{fit->found.registration, layer.item_id, fit->found.check, started});
  });
  const std::string& name = scene.find_item(layer.item_id)->name;
  if (start.readings > 1) {
    warn_of_alignment(
        app,
        "The rooms of {} match the primary's in {} ways: the building repeats itself, and its rooms alone cannot tell "
        "which is which. ICP starts from each and keeps the best fit; check it before you apply it.",
        name, start.readings);
  }
  app.messages.status("Registering {}{}…", name,
                      start.readings > 1
                          ? fmt::format(", starting from each of the {} scene-graph matches", start.readings)
                      : start.readings > 0 ? ", starting from the scene-graph match"
                                           : " onto the primary cloud");
}

std::string describe_start(const AlignmentStart& start) {
  if (!start.from_graph) return "from where it is";
  if (start.readings == 0) return "from where it is: the scene graph could not match";
  if (start.readings == 1) return "from the scene graph";
  if (start.decisive) return fmt::format("from the scene graph, the best fit of its {} readings", start.readings);
  return fmt::format("from the scene graph, one of its {} readings, which fit alike", start.readings);
}

void poll_alignment(App& app) {
  const auto polled = app.scene.jobs.alignment.poll();
  // A registration that ends without a result takes the warnings it raised when it started.
  if (polled.status == JobStatus::Cancelled || polled.status == JobStatus::Died) drop_alignment_result(app);
  if (polled.status == JobStatus::Cancelled) app.messages.status("Registration cancelled.");
  if (polled.status == JobStatus::Died) app.messages.notify_error("Registration failed.");
  if (!polled.result) return;

  PlacingState& placing = *app.scene.placing;
  const AlignmentResult& result = placing.pending_alignment.emplace(*polled.result);
  // The figures go into the status line; a doubt waits in the message bar.
  if (std::string doubt = alignment_doubt(result.check); !doubt.empty()) {
    app.messages.notice = Notice{doubt, true};
    placing.alignment_notices.push_back(std::move(doubt));
  }
  if (result.inlier_fraction < kNoOverlapFraction) {
    return app.messages.status(
        "Registration found almost no overlap — the two clouds may not cover the same ground, or they start too far "
        "apart for a local method.");
  }
  app.messages.status("Registration: RMS {:.3f} m over {:.0f}% inliers, {} iterations{}.", result.rms,
                      result.inlier_fraction * 100, result.iterations, result.converged ? "" : " (did not converge)");
}

void apply_alignment_result(App& app) {
  const auto result = app.scene.placing->pending_alignment;
  if (!result) return;
  if (!app.scene.layer_index(result->layer_id)) {
    drop_alignment_result(app);
    return app.messages.notify_warning("That layer is no longer loaded.");
  }
  const Placement placement = composed(placement_of(app.scene, result->layer_id), *result);
  // Without room to move the layer, the result waits to be applied again.
  if (!apply_layer_placement(app, result->layer_id, placement)) return;
  drop_alignment_result(app);
  app.messages.status("Alignment applied — {}.", describe_placement(placement));
}

void discard_alignment_result(App& app) {
  drop_alignment_result(app);
  app.messages.status("Alignment discarded — the layer was not moved.");
}

}  // namespace qeb
