#pragma once

#include "base/bytes.h"
#include "base/result.h"

namespace qeb {

struct GltfContainer {
  std::string_view json;
  std::optional<Bytes> binary;  // A GLB's BIN chunk.
};

// The chunks of a GLB; any other file is JSON as a whole. `path` is for the messages.
Result<GltfContainer> open_gltf_container(Bytes file, const fs::path& path);

}  // namespace qeb
