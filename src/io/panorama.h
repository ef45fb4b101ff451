#pragma once

// Panorama sets: folders of 360° photographs with a "pano-poses*.csv" file that says where each was taken.

#include <optional>
#include <string>
#include <vector>

#include "base/math.h"
#include "codec/image/image.h"

namespace qeb {

struct PanoPose {
  fs::path image_path;
  std::string name;
  DVec3 position;  // In the world frame of the cloud.
  Vec4 rotation;   // A unit quaternion as x, y, z, w.
};

// Never empty.
using PanoSet = std::vector<PanoPose>;

// The pose file of `folder`: the first by name that says "registered", else the first.
std::optional<fs::path> find_pano_poses_csv(const fs::path& folder);

// `folder` if it has a pose file, else the first folder just inside it that has one.
std::optional<fs::path> locate_pano_poses(const fs::path& folder);
inline bool has_pano_poses(const fs::path& folder) { return locate_pano_poses(folder).has_value(); }

Result<PanoSet> read_pano_set(const fs::path& folder);

// Refuses an image too large for memory before decoding it.
Result<DecodedImage> decode_panorama(const fs::path& path);

// Fails unless a decoded image of this size, and one copy of it, fit in memory.
Status ensure_image_fits(uint32_t width, uint32_t height);

// The same for the size in the header of an image file. A header that cannot be read is left to the decoder.
Status ensure_image_fits(Bytes file);

}  // namespace qeb
