#include "app/export/cloud_export.h"
#include "app/export/mesh_export.h"
#include "app/measure/measure.h"
#include "app/panorama/panorama.h"
#include "app/panorama/panorama_state.h"
#include "app/placing/placing.h"
#include "app/report/report.h"
#include "app/report/report_state.h"
#include "app/self_test/arms.h"
#include "io/panorama.h"

namespace qeb::chaos {
namespace {

void open_any_cloud_for_placing(Turn& turn) {
  std::vector<uint64_t> clouds;
  for (const SceneItem& item : turn.scene.items) {
    if (item.kind == LayerKind::PointCloud) clouds.push_back(item.id);
  }
  const uint64_t choice = turn.draw();
  if (!clouds.empty()) open_reposition(turn.app, clouds[choice % clouds.size()]);
}

// A cloud and its copy match only while neither has been moved.
bool is_unmoved_copy(const SceneState& scene, const ComparisonLayer& layer) {
  return layer.path == scene.source_path && placement_of(scene, layer.item_id).is_neutral() &&
         placement_of(scene, scene.items.front().id).is_neutral();
}

void start_registration(Turn& turn) {
  const auto& layers = turn.scene.comparison_layers;
  const size_t layer = turn.scene.placing->align_layer = turn.below(layers.size());
  turn.app.aligning.align_overlap = turn.stepped(0.5f, 0.01f, 50);
  turn.run.registers_onto_itself = is_unmoved_copy(turn.scene, layers[layer]);
  turn.run.registration_checked = false;
  start_layer_alignment(turn.app);
  ++turn.run.counters.registrations;
}

void check_registration(const Registration& result, bool onto_itself) {
  require(std::isfinite(result.rms) || result.iterations == 0, "a finished registration must report a finite RMS");
  const Quat& rotation = result.rotation;
  require(is_finite(Vec4(rotation.x, rotation.y, rotation.z, rotation.w)) && is_finite(result.translation),
          "registration produced a non-finite transform");
  if (!onto_itself) return;
  const float moved = glm::length(result.translation);
  require(moved < 0.05f, "a cloud registered onto ITSELF moved {:.4f} m", moved);
  require(result.inlier_fraction > 0.9f, "self-registration matched only {:.2f} of its points", result.inlier_fraction);
}

void attach_panoramas(Turn& turn) {
  const auto given = setting("QEB_CHAOS_PANOS");
  const auto folder = given ? locate_pano_poses(*given) : std::nullopt;
  if (!folder) return;
  import_panorama_folder(turn.app, *folder);
  turn.run.counters.stations_attached += turn.scene.panoramas->stations.size();
}

void turn_panorama(Turn& turn) {
  PanoramaSettings& settings = *turn.app.panorama_settings;
  settings.flip_vertical = turn.on_or_off();
  settings.mirror_horizontal = turn.on_or_off();
  settings.rotate_deg = turn.stepped(-180, 1, 360);
  update_panorama_view(turn.app);
}

}  // namespace

bool load_the_layer(Turn& turn) {
  const auto path = setting("QEB_CHAOS_FILE");
  if (!path || !turn.scene.comparison_layers.empty() || turn.app.loader.running()) return false;
  start_load(turn.app, *path, LoadAs::Layer);
  return true;
}

void open_layer(Turn& turn) { turn.run.counters.layers_opened += load_the_layer(turn); }

void place_by_hand(Turn& turn) {
  const std::optional<RepositionEdit>& open_edit = turn.scene.placing->reposition;
  if (!open_edit) open_any_cloud_for_placing(turn);
  if (!open_edit) return;

  const auto up_to = [&](float reach) { return reach * turn.stepped(-1, 0.001f, 2000); };
  Placement& edited = turn.scene.placing->reposition->edited;
  edited.translate.x = up_to(5);
  edited.translate.y = up_to(5);
  edited.translate.z = up_to(2);
  edited.yaw_deg = up_to(180);
  edited.pitch_deg = up_to(15);
  edited.scale = 1 + up_to(0.5f);
  apply_reposition_if_changed(turn.app);

  if (turn.below(3) != 0 || !open_edit) return;
  edited = {.pivot = edited.pivot};
  apply_reposition_if_changed(turn.app);
  turn.scene.placing->reposition.reset();
}

void register_layer(Turn& turn) {
  if (!turn.scene.store || turn.scene.comparison_layers.empty() || turn.scene.jobs.alignment.running()) return;
  const std::optional<AlignmentResult>& result = turn.scene.placing->pending_alignment;
  if (!result) return start_registration(turn);
  check_delivered_registration(turn);
  turn.coin() ? discard_alignment_result(turn.app) : apply_alignment_result(turn.app);
}

void check_delivered_registration(Turn& turn) {
  const std::optional<AlignmentResult>& result = turn.scene.placing->pending_alignment;
  if (!result || std::exchange(turn.run.registration_checked, true)) return;
  check_registration(*result, turn.run.registers_onto_itself);
  turn.run.counters.self_registrations += turn.run.registers_onto_itself;
}

void visit_panoramas(Turn& turn) {
  const auto& stations = turn.scene.panoramas->stations;
  if (stations.empty() && turn.scene.store) attach_panoramas(turn);
  if (stations.empty()) return;
  switch (turn.below(4)) {
    case 0: return exit_panorama(turn.app);
    case 1: ++turn.run.counters.panorama_entries; return load_panorama_image(turn.app, turn.below(stations.size()));
    case 2: return set_panorama_opacity(turn.app, turn.stepped(0, 0.01f, 100));
    default: return turn_panorama(turn);
  }
}

void report(Turn& turn) {
  keep_measurement(turn.app);
  if (turn.app.report->job.running() || turn.below(3) != 0) return;
  ReportSettings& settings = turn.app.report->settings;
  settings.report_subject = "Chaos";
  settings.report_date = "2026-01-01";
  turn.app.settings.rep_tol_mm = turn.stepped(5, 1, 90);
  settings.rep_rev = turn.on_or_off();
  settings.rep_vol = turn.on_or_off();
  settings.rep_worth = turn.on_or_off();
  settings.rep_fig = true;
  start_report(turn.app, turn.file("html"));
  ++turn.run.counters.reports;
}

void export_scene(Turn& turn) {
  constexpr std::string_view kExtensions[] = {"ply", "las", "csv", "usda", "html"};  // By ExportFormat.
  constexpr size_t kOneMillionPoints = 2;                                            // As a choice of `exp_limit`.
  if (!turn.scene.has_points()) return;
  ++turn.run.counters.exports;
  if (turn.scene.splats && !turn.scene.jobs.splat_lod.running() && turn.below(6) == 0) {
    return start_splat_lod(turn.app, turn.file("glb", "qeb-chaos-lod"));
  }

  Prefs& settings = turn.app.settings;
  const size_t format = turn.below(std::size(kExtensions));
  settings.exp_format = static_cast<ExportFormat>(format);
  settings.exp_limit = kOneMillionPoints;
  settings.exp_usd_y_up = turn.on_or_off();
  export_point_cloud(turn.app, turn.file(kExtensions[format]));
}

}  // namespace qeb::chaos
