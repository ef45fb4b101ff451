#pragma once

// The photographs stored in an E57 file. Each call opens the file for itself.

#include <string>
#include <vector>

#include "base/math.h"
#include "codec/image/image.h"

namespace qeb {

struct E57ImageEntry : DecodedImage {
  std::string label;
};

struct E57PanoEntry {
  std::string label;
  DVec3 translation;  // In the file's world frame.
  Vec4 rotation;      // A quaternion as x, y, z, w; as stored, so not necessarily of unit length.
};

// Decodes every image but the spherical ones. One that cannot be decoded is left out, with a line in the log.
Result<std::vector<E57ImageEntry>> list_e57_images(const fs::path& path);

// The spherical images, without reading their pixels.
Result<std::vector<E57PanoEntry>> list_e57_panoramas(const fs::path& path);

// Decodes entry `index` of `list_e57_panoramas`.
Result<DecodedImage> extract_e57_image(const fs::path& path, size_t index);

}  // namespace qeb
