#include <deque>

#include "app/analysis/normals.h"
#include "app/app.h"
#include "app/placing/placing.h"
#include "app/project/project.h"
#include "app/project/project_file.h"
#include "app/project/saved_view.h"
#include "app/project/unsaved.h"
#include "base/display.h"
#include "base/log.h"
#include "io/file_kind.h"
#include "os/file.h"

namespace qeb {

struct OpeningProject {
  fs::path path;
  ProjectData data;
  std::deque<int32_t> layer_slots;  // Of the layers still to arrive; the first may be loading.
  std::string missing_layers_notice;
};

namespace {

// What turns the project's coordinates into the scene's.
Vec3 origin_shift(const SceneState& scene, const Manifest& manifest) {
  const Vec3 shift(manifest.scene_origin - scene.scene_origin);
  return is_finite(shift) ? shift : Vec3(0);
}

void restore_camera(App& app, const CamState& saved, Vec3 shift) {
  const CamState fallback;
  const auto finite_or_zero = [](float value) { return std::isfinite(value) ? value : 0; };
  const auto between = [&](float CamState::* value, float limit) {
    return saved.*value > 0 && saved.*value < limit ? saved.*value : fallback.*value;
  };
  app.view.arrival_glide.reset();
  app.view.camera = {.target = is_finite(saved.target) ? saved.target + to_display(app.scene.up_axis, shift) : Vec3(0),
                     .yaw = finite_or_zero(saved.yaw),
                     .pitch = finite_or_zero(saved.pitch),
                     .distance = between(&CamState::distance, kInfinity),
                     .fov_y = between(&CamState::fov_y, kPi),
                     .znear = between(&CamState::znear, kInfinity),
                     .zfar = between(&CamState::zfar, kInfinity)};
}

void restore_measurement(App& app, const Manifest& manifest, Vec3 shift) {
  const auto moved = [shift](std::optional<Vec3> point) {
    return point && is_finite(*point) ? std::optional(*point + shift) : std::nullopt;
  };
  app.settings.measure_mode = measure_mode_from_key(manifest.measure_mode);
  LiveMeasurement& live = app.scene.measurement = {moved(manifest.measure_a), moved(manifest.measure_b)};
  for (const Vec3 vertex : manifest.measure_poly) {
    if (const auto point = moved(vertex)) live.polygon.push_back(*point);
  }
}

bool segment_ids_fit(const ProjectData& project, uint64_t point_count) {
  if (!project.seg_labels) return true;
  const uint64_t count = project.manifest.seg_count;
  return count <= point_count && std::ranges::all_of(*project.seg_labels, [count](uint32_t id) { return id < count; });
}

// Fails in words if binding the saved labels would give points the labels of others.
Status check_labels_fit(const ProjectData& project, const Fingerprint& now) {
  const Fingerprint& then = project.manifest.fingerprint;
  if (then.points != now.points) {
    return fail("The source file has changed since this project was saved ({} points then, {} now)",
                format_thousands(then.points), format_thousands(now.points));
  }
  const auto fits = [&](const auto& labels) { return !labels || labels->size() == now.points; };
  if (!fits(project.seg_labels) || !fits(project.class_labels) || !fits(project.inst_labels) ||
      !segment_ids_fit(project, now.points)) {
    return fail("This project is damaged");
  }
  if (then.order != 0 && then.order != now.order && then.len == now.len) {
    return fail(
        "The points are not in the order that this project was saved with (was their index built with another memory "
        "budget?)");
  }
  return {};
}

void bind_labels(App& app, const ProjectData& project) {
  const Manifest& manifest = project.manifest;
  Labels& labels = app.scene.labels;
  if (project.seg_labels) labels.set_segments(project.seg_labels, manifest.seg_count);
  if (project.class_labels) {
    labels.class_kind = model_from_key(manifest.class_kind);
    labels.set_classes(project.class_labels);
    // The model that made the classes, so that Classify goes on with it.
    app.settings.class_variant = labels.class_kind;
    app.settings.taxonomy.set_template(model_info(labels.class_kind).class_template);
  }
  labels.instance_labels = project.inst_labels;
  labels.labels_are_tiled = manifest.labels_are_tiled;
  for (const uint8_t id : manifest.class_hidden) labels.class_layers.set_hidden(id, true);
  for (const uint8_t id : manifest.class_locked) labels.class_layers.set_locked(id, true);
  app.scene.graph->saved_spaces = manifest.spaces;
}

void restore_labels(App& app, const OpeningProject& project) {
  const Fingerprint now = source_fingerprint(app.scene);
  const Status fit = check_labels_fit(project.data, now);
  if (fit) bind_labels(app, project.data);
  // A plain Save must not overwrite labels that were not brought back, nor may Save As offer to.
  if (fit || !project.data.has_labels()) {
    app.scene.project_path = project.path;
  } else {
    app.scene.unrestored_project = project.path;
  }
  if (!project.data.has_labels()) return;

  if (!fit) {
    app.messages.notify_warning(
        "{}, so its saved labels were not restored — binding them would mislabel every point. The camera and "
        "measurements were restored.",
        fit.error().chain());
  } else if (now.len != project.data.manifest.fingerprint.len) {
    app.messages.notify_warning(
        "The source file was modified since this project was saved. The point count still matches, so the labels were "
        "restored — check they line up.");
  }
}

// The saved placement of a slot, in the scene's coordinates; none for one that would not move anything.
std::optional<Placement> saved_placement(const SceneState& scene, const Manifest& manifest, int32_t slot) {
  const auto saved = std::ranges::find(manifest.placements, slot, &SavedPlacement::slot);
  if (saved == manifest.placements.end()) return std::nullopt;
  Placement placement = saved->placement;
  if (std::abs(placement.scale) < 1e-9f) placement.scale = 1;
  placement.pivot += origin_shift(scene, manifest);
  if (!placement.is_finite() || placement.is_neutral()) return std::nullopt;
  return placement;
}

void restore_saved_placement(App& app, const Manifest& manifest, int32_t slot, uint64_t layer_id) {
  const auto placement = saved_placement(app.scene, manifest, slot);
  if (!placement || !check_placeable(app, layer_id)) return;
  if (!apply_layer_placement(app, layer_id, *placement)) return;
  log::info("qeb::app::placing", "placement restored: slot {} - {}", slot, describe_placement(*placement));
}

void keep_layer(SceneState& scene, const Manifest& manifest, int32_t slot) {
  keep_project_layer(scene, {manifest.layers[slot], saved_placement(scene, manifest, slot)});
}

// Those that were missing when the project was opened.
void keep_missing_layers(SceneState& scene, const OpeningProject& project) {
  const Manifest& manifest = project.data.manifest;
  for (int32_t slot = 0; slot < std::ssize(manifest.layers); ++slot) {
    if (std::ranges::count(project.layer_slots, slot) == 0) keep_layer(scene, manifest, slot);
  }
}

void log_restored(const SceneState& scene, const OpeningProject& project) {
  const auto size = [](const auto& labels) { return labels ? labels->size() : 0; };
  const Manifest& manifest = project.data.manifest;
  log::info("qeb::app::persist",
            "project restored: {} points, seg={} class={} inst={} layers={} placements={}/{} view={} (saved {})",
            scene.point_count(), size(scene.labels.segment_labels), size(scene.labels.class_labels),
            size(scene.labels.instance_labels), project.layer_slots.size(), scene.layer_placements.size(),
            manifest.placements.size(), saved_view_key(scene), manifest.view);
}

// False if there is none left. A layer whose load does not start is kept.
bool load_next_layer(App& app, std::shared_ptr<OpeningProject> project) {
  const Manifest& manifest = project->data.manifest;
  for (; !project->layer_slots.empty(); project->layer_slots.pop_front()) {
    start_load(app, manifest.layers[project->layer_slots.front()], LoadAs::Layer);
    if (app.loader.running()) {
      app.loader.project = std::move(project);
      return true;
    }
    keep_layer(app.scene, manifest, project->layer_slots.front());
  }
  return false;
}

std::deque<int32_t> loadable_layer_slots(std::span<const std::string> layers) {
  std::deque<int32_t> slots;
  for (int32_t slot = 0; slot < std::ssize(layers); ++slot) {
    if (file_kind(layers[slot]) != FileKind::Unknown && os::file_info(layers[slot])) slots.push_back(slot);
  }
  return slots;
}

// "2 comparison layers from this project are missing and kept in it: a, b.", naming the first few and counting the
// rest; empty for none.
std::string kept_layers_sentence(std::span<const std::string_view> paths, std::string_view one, std::string_view many) {
  constexpr size_t kNamedLayers = 3;
  // Six of them and the words fit in the message bar.
  constexpr size_t kPathCharacters = 64;
  if (paths.empty()) return "";
  const size_t named = std::min(paths.size(), kNamedLayers);
  std::vector<std::string> names;
  for (const std::string_view path : paths.first(named)) names.push_back(shortened_path(path, kPathCharacters));
  const std::string more = paths.size() > named ? fmt::format(" and {} more", paths.size() - named) : "";
  return fmt::format("{} comparison layer{} from this project {}: {}{}.", paths.size(), paths.size() == 1 ? "" : "s",
                     paths.size() == 1 ? one : many, fmt::join(names, ", "), more);
}

// Names the layers that will not load, which the project keeps: those whose file is gone, and those of a type that
// nothing reads. Returns the warning, if there is one.
std::string warn_of_unloadable_layers(Messages& messages, std::span<const std::string> layers,
                                      const std::deque<int32_t>& slots) {
  std::vector<std::string_view> missing, unsupported;
  for (int32_t slot = 0; slot < std::ssize(layers); ++slot) {
    if (std::ranges::count(slots, slot) > 0) continue;
    (os::file_info(layers[slot]) ? unsupported : missing).push_back(layers[slot]);
  }
  const std::string gone = kept_layers_sentence(missing, "is missing and kept in it", "are missing and kept in it");
  const std::string unread = kept_layers_sentence(unsupported, "has an unsupported file type and is kept in it",
                                                  "have an unsupported file type and are kept in it");
  if (gone.empty() && unread.empty()) return "";
  messages.notify_warning("{}{}{}", gone, gone.empty() || unread.empty() ? "" : " ", unread);
  return messages.status_line;
}

// Once what it said is no longer so.
void take_back_notice(Messages& messages, std::string_view text) {
  if (messages.notice && !text.empty() && messages.notice->text == text) messages.notice.reset();
}

}  // namespace

void open_project(App& app, const fs::path& path, IfUnsaved if_unsaved) {
  if (refuse_while_loading(app)) return;
  auto data = read_project(path);
  if (!data) return app.messages.notify_error("Could not open the project: {}", data.error().chain());
  if (!data->manifest.source) {
    return app.messages.notify_error(
        "This project has no source file — it was saved from a derived cloud that cannot be reloaded.");
  }
  const fs::path source = *data->manifest.source;
  if (!os::file_info(source)) return app.messages.notify_error("The project's source file is missing: {}", source);
  if (file_kind(source) == FileKind::Unknown) return app.messages.notify_error("Unsupported file type: {}", source);

  if (if_unsaved == IfUnsaved::Ask && has_unsaved_changes(app)) {
    return request_confirmation(app, pending::OpenProject{path});
  }

  auto slots = loadable_layer_slots(data->manifest.layers);
  start_load(app, source, LoadAs::Scene, IfUnsaved::Discard);
  std::string warning = warn_of_unloadable_layers(app.messages, data->manifest.layers, slots);
  app.loader.project = std::make_shared<OpeningProject>(path, *std::move(data), std::move(slots), std::move(warning));
}

void apply_pending_project(App& app, std::shared_ptr<OpeningProject> project) {
  SceneState& scene = app.scene;
  const Manifest& manifest = project->data.manifest;
  const Vec3 shift = origin_shift(scene, manifest);
  scene.up_axis = up_axis_from_index(manifest.up_axis);
  restore_camera(app, manifest.camera, shift);
  restore_measurement(app, manifest, shift);
  if (manifest.deviation_tol >= kDeviationTolRange.min && manifest.deviation_tol <= kDeviationTolRange.max) {
    app.settings.deviation_tol = manifest.deviation_tol;
  }
  // The saved spaces describe the placed cloud, and a move drops them.
  if (scene.store) restore_saved_placement(app, manifest, SavedPlacement::kPrimarySlot, scene.items.front().id);
  restore_labels(app, *project);
  keep_missing_layers(scene, *project);
  scene.missing_layers_notice = project->missing_layers_notice;
  scene.saved = saved_content_of(scene);
  restore_saved_view(scene, manifest.view);
  recolour_points(app);
  if (scene.colouring.colour_mode == ColourMode::normals()) start_normals(app);
  log_restored(scene, *project);

  if (load_next_layer(app, std::move(project))) return;
  app.messages.status("Opened project — {} points.", format_thousands(scene.point_count()));
}

void resume_project_layers(App& app, std::shared_ptr<OpeningProject> project, bool layer_added) {
  SceneState& scene = app.scene;
  const Manifest& manifest = project->data.manifest;
  const int32_t slot = project->layer_slots.front();
  project->layer_slots.pop_front();
  if (layer_added) {
    const uint64_t added = scene.comparison_layers.back().item_id;
    restore_saved_placement(app, manifest, slot, added);
    note_project_layer(scene, added);
  } else {
    keep_layer(scene, manifest, slot);
  }
  load_next_layer(app, std::move(project));
}

void forget_kept_layer(App& app, size_t index) {
  std::vector<KeptLayer>& kept = app.scene.kept_layers;
  if (index >= kept.size()) return;
  const std::string name = display_name(kept[index].path, kept[index].path.native());
  kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(index));
  // It named this one as kept.
  take_back_notice(app.messages, app.scene.missing_layers_notice);
  app.messages.status("Forgot the layer {}: the project's next save leaves it out.", name);
}

void end_failed_project_load(App& app, std::shared_ptr<OpeningProject> project, FailedLoad load) {
  SceneState& scene = app.scene;
  if (!load.as_layer) {
    if (load.preview_shown) scene.unrestored_project = project->path;
    // A project that did not open keeps nothing.
    return take_back_notice(app.messages, project->missing_layers_notice);
  }
  const Manifest& manifest = project->data.manifest;
  do {
    keep_layer(scene, manifest, project->layer_slots.front());
    project->layer_slots.pop_front();
  } while (load.cancelled && !project->layer_slots.empty());
  load_next_layer(app, std::move(project));
}

}  // namespace qeb
