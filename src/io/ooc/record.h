#pragma once

#include "core/lod/octree.h"

namespace qeb {

// A point during the out-of-core build. Run files and the merged file are bare arrays of these.
struct OocRecord {
  uint64_t key;
  PackedPoint point;
  float intensity;
  float classification;
};
static_assert(sizeof(OocRecord) == 32);

using OocRecords = std::span<const OocRecord>;

// The records in a mapped file.
inline OocRecords records_in(const os::MappedFile& file) {
  return {reinterpret_cast<const OocRecord*>(file.bytes().data()), file.size() / sizeof(OocRecord)};
}

// Gives positions keys that sort them in the depth-first order of a cube's octree.
class MortonCube {
 public:
  static constexpr int kBitsPerAxis = OctreeCube::kMaxDepth;

  explicit MortonCube(const OctreeCube& root) : min_(root.centre - root.half), scale_(0.5f / root.half) {}

  // A position outside the cube counts as the nearest one inside.
  uint64_t key(Vec3 position) const {
    const Vec3 fraction = (position - min_) * scale_;
    return spread(cell(fraction.x)) | spread(cell(fraction.y)) << 1 | spread(cell(fraction.z)) << 2;
  }

  // Which child of a node at `depth` holds a key.
  static int octant(uint64_t key, uint32_t depth) { return key >> 3 * (kBitsPerAxis - 1 - depth) & 7; }

 private:
  static uint64_t cell(float fraction) {
    constexpr float kCells = 1 << kBitsPerAxis;
    return static_cast<uint32_t>(std::min(std::max(0.0f, fraction * kCells), kCells - 1));
  }

  // Moves bit b to bit 3b.
  static uint64_t spread(uint64_t bits) {
    bits = (bits | bits << 32) & 0x001F00000000FFFF;
    bits = (bits | bits << 16) & 0x001F0000FF0000FF;
    bits = (bits | bits << 8) & 0x100F00F00F00F00F;
    bits = (bits | bits << 4) & 0x10C30C30C30C30C3;
    return (bits | bits << 2) & 0x1249249249249249;
  }

  Vec3 min_;
  float scale_;
};

}  // namespace qeb
