// Implicit moving least squares (Kolluri, 2005): the field is a weighted mean of the distances to the patches' tangent
// planes. It is evaluated in blocks, which spread from the patches to wherever the surface leads.

#include "core/meshing/signed_field.h"

#include <absl/container/flat_hash_set.h>

#include "base/colour.h"
#include "base/parallel.h"
#include "core/analyze/box_tree.h"
#include "core/grid/cell_index.h"

namespace qeb {
namespace {

constexpr int kBlockCells = 8;
constexpr int kBlockNodes = kBlockCells + 1;

// From here on, positions and supports are measured in cells.
using Patches = std::span<const SurfacePatch>;

float patch_weight(float distance_squared, float inverse_support_squared) {
  const float closeness = std::max(1 - distance_squared * inverse_support_squared, 0.0f);
  const float squared = closeness * closeness;
  // A wide patch stands for more surface but spreads over just as much more, so every patch peaks at 1.
  return squared * squared;
}

Bounds support_box(const SurfacePatch& patch) {
  return {patch.position - patch.support, patch.position + patch.support};
}

// The patches that reach into a block, in the order of their indices. Blocks then add the same terms in the same order
// on the nodes that they share, and get the same bits.
std::vector<SurfacePatch> patches_reaching(IVec3 block, Patches patches, const BoxTree& tree) {
  const Vec3 low(block * kBlockCells);
  const Vec3 high = low + float{kBlockCells};
  std::vector<uint32_t> found;
  tree.search((low + high) / 2.0f, length_squared(high - low) / 4, [&](uint32_t slot) {
    const SurfacePatch& patch = patches[tree.items()[slot]];
    const float gap_squared = length_squared(glm::clamp(patch.position, low, high) - patch.position);
    if (gap_squared < 1.01f * patch.support * patch.support) found.push_back(tree.items()[slot]);
  });
  std::ranges::sort(found);
  std::vector<SurfacePatch> reaching;
  reaching.reserve(found.size());
  for (const uint32_t index : found) reaching.push_back(patches[index]);
  return reaching;
}

class BlockField {
 public:
  BlockField(IVec3 block, Patches patches) : first_node_(block * kBlockCells) {
    for (const SurfacePatch& patch : patches) add(patch);
    for (size_t node = 0; node < kNodeCount; ++node) values_[node] /= weights_[node];
  }

  // The field at the corners of one of the block's cells; NaN where no patch reaches.
  std::array<float, 8> corners_of(IVec3 cell) const {
    std::array<float, 8> field;
    for (int corner = 0; corner < 8; ++corner)
      field[corner] = values_[node_at(cell.x + (corner & 1), cell.y + (corner >> 1 & 1), cell.z + (corner >> 2))];
    return field;
  }

 private:
  // Rows are padded and always worked whole, so that the compiler turns them into vector instructions.
  static constexpr int kRowLength = 12;
  static constexpr size_t kNodeCount = kRowLength * kBlockNodes * kBlockNodes;

  static size_t node_at(int x, int y, int z) { return (z * kBlockNodes + y) * kRowLength + x; }

  void add(const SurfacePatch patch) {
    const Bounds box = support_box(patch);
    const IVec3 low = glm::max(floor_key(box.min) - first_node_, 0);
    const IVec3 high = glm::min(floor_key(box.max) - first_node_ + 1, kBlockCells);
    const float falloff = 1 / (patch.support * patch.support);
    for (int z = low.z; z <= high.z; ++z) {
      for (int y = low.y; y <= high.y; ++y) {
        const float dy = static_cast<float>(first_node_.y + y) - patch.position.y;
        const float dz = static_cast<float>(first_node_.z + z) - patch.position.z;
        const float row_distance_squared = dy * dy + dz * dz;
        if (row_distance_squared * falloff >= 1) continue;
        const float row_height = dy * patch.normal.y + dz * patch.normal.z;
        const size_t row = node_at(0, y, z);
        for (int x = 0; x < kRowLength; ++x) {
          const float dx = static_cast<float>(first_node_.x + x) - patch.position.x;
          const float weight = patch_weight(row_distance_squared + dx * dx, falloff);
          weights_[row + x] += weight;
          values_[row + x] += weight * (row_height + dx * patch.normal.x);
        }
      }
    }
  }

  IVec3 first_node_;
  std::array<float, kNodeCount> values_{};
  std::array<float, kNodeCount> weights_{};
};

bool changes_sign(const std::array<float, 8>& field) {
  const uint8_t inside = inside_corners(field);
  return inside != 0 && inside != 255 && std::ranges::all_of(field, [](float value) { return std::isfinite(value); });
}

// The colour of the surface at `place`; none beyond the edge of the scan, where the patches all lie to one side
// (Adamson and Alexa, "Approximating bounded, non-orientable surfaces from points", 2004).
std::optional<Rgb8> surface_colour(Vec3 place, Patches patches) {
  constexpr float kMaxOffCentre = 0.5f;
  Vec3 offset_sum{};
  float support_sum = 0;
  Vec4 colour_sum{};
  for (const SurfacePatch& patch : patches) {
    const Vec3 offset = patch.position - place;
    const float distance_squared = length_squared(offset);
    if (distance_squared >= patch.support * patch.support) continue;
    const float weight = patch_weight(distance_squared, 1 / (patch.support * patch.support));
    offset_sum += weight * offset;
    support_sum += weight * patch.support;
    colour_sum += weight / (distance_squared + 0.25f) * Vec4(patch.colour, 1);
  }
  if (!(glm::length(offset_sum) < kMaxOffCentre * support_sum)) return std::nullopt;
  return truncate_to_rgb8(Vec3(colour_sum) / colour_sum.w + 0.5f);
}

struct BlockSurface {
  std::vector<CrossedCell> cells;
  uint8_t exits = 0;  // Bit 2 × axis + side is set for each face through which the surface leaves.
};

uint8_t exits_of(IVec3 cell, uint8_t inside) {
  constexpr std::array<uint8_t, 6> kFaceCorners{0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
  uint8_t exits = 0;
  for (int face = 0; face < 6; ++face) {
    const bool on_block_face = cell[face / 2] == face % 2 * (kBlockCells - 1);
    const uint8_t inside_here = inside & kFaceCorners[face];
    exits |= (on_block_face && inside_here != 0 && inside_here != kFaceCorners[face]) << face;
  }
  return exits;
}

BlockSurface surface_in(IVec3 block, Patches patches) {
  const BlockField block_field(block, patches);
  BlockSurface surface;
  for (int i = 0; i < kBlockCells * kBlockCells * kBlockCells; ++i) {
    const IVec3 cell(i % kBlockCells, i / kBlockCells % kBlockCells, i / kBlockCells / kBlockCells);
    const auto field = block_field.corners_of(cell);
    if (!changes_sign(field)) continue;
    const IVec3 key = block * kBlockCells + cell;
    if (const auto colour = surface_colour(Vec3(key) + 0.5f, patches)) {
      surface.cells.push_back({key, field, *colour});
      surface.exits |= exits_of(cell, inside_corners(field));
    }
  }
  return surface;
}

// The blocks yet to be evaluated. None enters twice.
class Frontier {
 public:
  void add(IVec3 block) {
    if (seen_.insert({block.x, block.y, block.z}).second) waiting_.push_back(block);
  }

  void add_beyond(IVec3 block, uint8_t exits) {
    for (int face = 0; face < 6; ++face) {
      IVec3 beyond = block;
      beyond[face / 2] += face % 2 == 0 ? -1 : 1;
      if (exits >> face & 1) add(beyond);
    }
  }

  std::vector<IVec3> take() { return std::exchange(waiting_, {}); }

 private:
  absl::flat_hash_set<std::array<int32_t, 3>> seen_;
  std::vector<IVec3> waiting_;
};

// Further out, floats no longer tell cells apart.
bool lies_on_grid(const SurfacePatch& patch) { return max_component(glm::abs(patch.position)) < 0x1p23f; }

}  // namespace

std::vector<CrossedCell> find_crossed_cells(std::span<const SurfacePatch> patches, float cell,
                                            const Progress& progress) {
  constexpr size_t kPatchesPerBucket = 16;
  constexpr size_t kBlocksPerTask = 16;
  std::vector<SurfacePatch> scaled;
  for (const SurfacePatch& patch : patches) {
    const SurfacePatch in_cells{patch.position / cell, patch.normal, patch.support / cell, patch.colour};
    if (lies_on_grid(in_cells)) scaled.push_back(in_cells);
  }
  const auto centres = parallel_map(scaled.size(), [&](size_t i) { return scaled[i].position; });
  const BoxTree tree(centres, kPatchesPerBucket, [&](uint32_t i) { return support_box(scaled[i]); });

  Frontier frontier;
  for (const uint32_t i : tree.items()) {
    // A plane that lies in the face between two blocks changes sign in only one of them.
    for (const float side : {-0.5f, 0.5f}) {
      frontier.add(floor_key((centres[i] + side * scaled[i].normal) / float{kBlockCells}));
    }
  }
  std::vector<CrossedCell> cells;
  for (auto blocks = frontier.take(); !blocks.empty(); blocks = frontier.take()) {
    const auto surface_of = [&](size_t i) {
      return progress.cancelled() ? BlockSurface() : surface_in(blocks[i], patches_reaching(blocks[i], scaled, tree));
    };
    const auto surfaces = parallel_map(blocks.size(), surface_of, kBlocksPerTask);
    if (progress.cancelled()) return {};
    for (size_t i = 0; i < blocks.size(); ++i) {
      cells.insert(cells.end(), surfaces[i].cells.begin(), surfaces[i].cells.end());
      frontier.add_beyond(blocks[i], surfaces[i].exits);
    }
  }
  return cells;
}

}  // namespace qeb
