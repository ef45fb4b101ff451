#pragma once

#include <tiny_gltf.h>

#include "io/gltf/uri.h"

namespace qeb {

// A glTF file whose index references have been checked. tinygltf checks no ranges and reads whatever a URI names, so
// it is never shown the buffers and images: they are fetched here.
struct GltfDocument {
  os::MappedFile file;
  GltfResources resources;
  tinygltf::Model model;
  std::vector<Bytes> buffers;
  std::vector<Bytes> images;  // Still encoded.

  // None if there is no such view or it does not lie inside its buffer.
  std::optional<Bytes> view_bytes(int64_t view) const;
};

Result<GltfDocument> import_gltf(const fs::path& path);

}  // namespace qeb
