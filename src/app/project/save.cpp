#include "app/app.h"
#include "app/graph/graph.h"
#include "app/project/project.h"
#include "app/project/project_file.h"
#include "app/project/saved_view.h"
#include "app/project/unsaved.h"
#include "app/review/review.h"
#include "base/display.h"
#include "os/file.h"

namespace qeb {
namespace {

constexpr uint32_t kManifestVersion = 1;

// The number in "site (2)", if the stem ends in one.
std::optional<int> copy_number(std::string_view stem) {
  constexpr size_t kMostDigits = 6;
  const size_t open = stem.rfind(" (");
  if (open == std::string_view::npos || !stem.ends_with(')')) return std::nullopt;
  const std::string_view digits = stem.substr(open + 2, stem.size() - open - 3);
  if (digits.empty() || digits.size() > kMostDigits ||
      !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(std::string(digits));
}

// "site (2).qebproj" beside "site.qebproj", or the next number that no file has.
fs::path free_name_beside(const fs::path& taken) {
  constexpr int kMostTries = 10'000;
  std::string stem = taken.stem().native();
  int number = 2;
  if (const auto numbered = copy_number(stem)) {
    number = *numbered + 1;
    stem.resize(stem.rfind(" ("));
  }
  fs::path candidate;
  for (const int last = number + kMostTries; number < last; ++number) {
    candidate = taken.parent_path() / fmt::format("{} ({}){}", stem, number, taken.extension().native());
    if (!os::file_info(candidate)) break;
  }
  return candidate;
}

template <class T>
PerPoint<T> if_one_per_point(const PerPoint<T>& labels, uint64_t point_count) {
  return labels && point_count > 0 && labels->size() == point_count ? labels : nullptr;
}

void record_layers(const SceneState& scene, Manifest& manifest) {
  const auto record_placement = [&](uint64_t id, int32_t slot) {
    const auto placed = scene.layer_placements.find(id);
    if (placed != scene.layer_placements.end()) manifest.placements.push_back({slot, placed->second});
  };
  record_placement(scene.items.front().id, SavedPlacement::kPrimarySlot);
  for (const ComparisonLayer& layer : scene.comparison_layers) {
    record_placement(layer.item_id, static_cast<int32_t>(manifest.layers.size()));
    manifest.layers.push_back(os::absolute_path(layer.path));
  }
  for (const KeptLayer& kept : scene.kept_layers) {
    if (kept.placement) manifest.placements.push_back({static_cast<int32_t>(manifest.layers.size()), *kept.placement});
    manifest.layers.push_back(os::absolute_path(kept.path));
  }
}

Manifest manifest_of(const App& app) {
  const SceneState& scene = app.scene;
  const OrbitCamera& camera = app.view.camera;
  Manifest manifest{
      .version = kManifestVersion,
      .source = os::absolute_path(*scene.source_path),
      .fingerprint = source_fingerprint(scene),
      .up_axis = std::to_underlying(scene.up_axis),
      .scene_origin = scene.scene_origin,
      .camera = {camera.target, camera.yaw, camera.pitch, camera.distance, camera.fov_y, camera.znear, camera.zfar},
      .measure_mode = std::string(measure_mode_key(app.settings.measure_mode)),
      .measure_a = scene.measurement.a,
      .measure_b = scene.measurement.b,
      .measure_poly = scene.measurement.polygon,
      .class_kind = std::string(model_info(scene.labels.class_kind).key),
      .labels_are_tiled = scene.labels.labels_are_tiled,
      .seg_count = scene.labels.seg_count,
      .deviation_ref = scene.derived.deviation ? scene.derived.deviation->reference_name : "",
      .deviation_tol = app.settings.deviation_tol,
      .view = saved_view_key(scene),
      .class_hidden = hidden_class_ids(scene.labels.class_layers),
      .class_locked = locked_class_ids(scene.labels.class_layers),
      .spaces = saved_spaces_from_scene(*scene.graph),
  };
  record_layers(scene, manifest);
  return manifest;
}

}  // namespace

std::string_view why_cannot_save_project(const App& app) {
  if (app.loader.running()) return "Wait until the dataset has loaded.";
  return app.scene.source_path ? "" : kNoProjectSource;
}

bool check_can_save_project(App& app) {
  if (refuse_while_loading(app)) return false;
  if (app.scene.source_path) return true;
  app.messages.notify_warning("{}", kNoProjectSource);
  return false;
}

fs::path default_project_path(const App& app) {
  const SceneState& scene = app.scene;
  if (scene.project_path) return *scene.project_path;
  if (scene.unrestored_project) return free_name_beside(*scene.unrestored_project);
  return fs::path(*scene.source_path).replace_extension(".qebproj");
}

bool save_project(App& app, const fs::path& target) {
  if (!check_can_save_project(app)) return false;
  apply_review_labels(app);
  SceneState& scene = app.scene;
  const ProjectData project{manifest_of(app), if_one_per_point(scene.labels.segment_labels, scene.point_count()),
                            if_one_per_point(scene.labels.class_labels, scene.point_count()),
                            if_one_per_point(scene.labels.instance_labels, scene.point_count())};
  if (const Status saved = save_project_manifest(project, target); !saved) {
    app.messages.notify_error("Could not save the project: {}", saved.error().chain());
    return false;
  }

  scene.project_path = target;
  scene.unrestored_project.reset();
  scene.saved = saved_content_of(scene);
  app.messages.status("Saved project {}.", display_name(target, target.native()));
  if (const size_t kept = scene.kept_layers.size(); kept > 0) {
    app.messages.status_line += fmt::format(" {} layer{} that did not load {} kept in it.", kept, kept == 1 ? "" : "s",
                                            kept == 1 ? "is" : "are");
  }
  if (project.has_labels() && scene.is_preview) {
    app.messages.notify_warning(
        "Saved — but this analysis ran on a decimated subset, so its labels cannot be re-bound when the full file is "
        "reopened. Re-run with \"Full detail (tiled)\" to save labels that survive.");
  }
  return true;
}

}  // namespace qeb
