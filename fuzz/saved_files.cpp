// The files that QEB writes and reads back. What is accepted is then used, or written and read once more.

#include "app/prefs/prefs_json.h"
#include "app/project/project_file.h"
#include "core/primitives/cache.h"
#include "harness.h"
#include "io/cache/index_cache.h"
#include "io/cache/location.h"
#include "io/cache/normals_cache.h"
#include "render/camera/camera_path.h"
#include "sample_scene.h"

namespace qeb::fuzz {
namespace {

// The seeds are the caches of a source that does not exist, which has the same key on every machine.
fs::path absent_source() { return scratch_folder() / "absent.las"; }

void read_index(Bytes input) {
  write_input(sidecar_cache_path(absent_source()), input);
  if (const auto store = open_point_store_cache(absent_source())) use_store(*store);
}

void read_normals(Bytes input) {
  const size_t count = sample_positions().size();
  write_input(sidecar_cache_path(absent_source()).replace_extension(kNormalsCacheExtension), input);
  if (const auto normals = open_normals_cache(absent_source(), count)) {
    QEB_CHECK(normals->size() == count);
    for (const Vec3 normal : *normals) QEB_CHECK(is_finite(normal));
  }
}

void read_decomposition(Bytes input) {
  const std::vector<Vec3> positions = sample_positions();
  const auto decomposition = read_prim_cache(input, positions);
  if (!decomposition) return;
  QEB_CHECK(point_supers(*decomposition).size() == positions.size());
  for (const Vec3 position : positions) component_at(*decomposition, position);
  for (uint32_t super = 0; super < decomposition->supers.size(); ++super) {
    prim_kind_name(decomposition->supers[super].kind);
    for (const uint32_t rep : component_points(*decomposition, super)) QEB_CHECK(rep < decomposition->reps.size());
  }
  QEB_CHECK(read_prim_cache(write_prim_cache(*decomposition), positions).has_value());
}

void read_project_file(Bytes input) {
  if (const auto project = parse_project(input)) write_manifest(project->manifest);
  // A mutation that changes the manifest's length would never get past the container.
  if (const auto manifest = read_manifest(as_text(input))) write_manifest(*manifest);
}

void read_preferences(Bytes input) {
  if (const auto parsed = prefs_from_json(as_text(input))) {
    QEB_CHECK(prefs_from_json(prefs_to_json(parsed->prefs)).has_value());
  }
}

void read_camera_path_file(Bytes input) {
  constexpr int kMoments = 16;
  const auto path = read_camera_path(write_input("path.json", input));
  if (!path) return;
  OrbitCamera camera;
  for (int moment = 0; moment <= kMoments; ++moment)
    path->evaluate(path->duration() * moment / kMoments).apply_to(camera);
  path->sample(kMoments / std::max(path->duration(), 1.0f));
}

constexpr Format kFormats[] = {
    {"index", read_index},          {"normals", read_normals},         {"decomposition", read_decomposition},
    {"project", read_project_file}, {"preferences", read_preferences}, {"camera-path", read_camera_path_file},
};

}  // namespace

std::span<const Format> formats() { return kFormats; }

}  // namespace qeb::fuzz
