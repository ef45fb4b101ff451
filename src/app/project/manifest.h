#pragma once

// The JSON description of a saved project. Every default here is what a missing key reads as.

#include "app/graph/graph_state.h"
#include "base/result.h"
#include "core/scene/placement.h"

namespace qeb {

// The source file and its cloud when the project was saved.
struct Fingerprint {
  uint64_t len = 0;
  uint64_t mtime = 0;  // Whole seconds since 1970.
  uint64_t points = 0;
  uint64_t order = 0;  // A hash of the order of the points, which the labels follow; 0 if unknown.
};

struct CamState {
  Vec3 target{};
  float yaw = 0;
  float pitch = 0;
  float distance = 1;
  float fov_y = 0.9f;
  float znear = 0.01f;
  float zfar = 1000;
};

struct SavedPlacement {
  static constexpr int32_t kPrimarySlot = -1;

  int32_t slot = 0;  // Otherwise an index into the manifest's layers.
  Placement placement;
};

// Which label sections follow the manifest.
struct BlobFlags {
  bool seg = false;
  bool classes = false;
  bool inst = false;
};

struct Manifest {
  uint32_t version = 0;
  std::optional<std::string> source;
  Fingerprint fingerprint;
  std::vector<std::string> layers;
  std::vector<SavedPlacement> placements;
  uint64_t up_axis = 0;
  DVec3 scene_origin{};  // What the camera target, the measured points and the pivots are relative to.
  CamState camera;
  std::string measure_mode;
  std::optional<Vec3> measure_a;
  std::optional<Vec3> measure_b;
  std::vector<Vec3> measure_poly;
  std::string class_kind;
  bool labels_are_tiled = false;
  uint64_t seg_count = 0;
  std::string deviation_ref;
  float deviation_tol = 0;
  std::string view;
  BlobFlags blobs;
  std::vector<uint8_t> class_hidden;
  std::vector<uint8_t> class_locked;
  std::optional<SavedSpaces> spaces;
};

std::string write_manifest(const Manifest& manifest);

// Types are strict, unknown keys are skipped, and a record may also be an array of its values in order.
Result<Manifest> read_manifest(std::string_view text);

}  // namespace qeb
