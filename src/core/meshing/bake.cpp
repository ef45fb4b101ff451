// The atlas is rows of square tiles, each shared by two triangles of about the same area that face each other across
// its diagonal. The texels around a triangle continue its plane, so that filtering never picks up a stranger's colour.

#include "core/meshing/bake.h"

#include <numeric>

#include "core/analyze/bucket_grid.h"
#include "core/data/mesh_geometry.h"
#include "core/grid/quantile.h"

namespace qeb {
namespace {

// In texels. A triangle's legs are its tile's side less the margin at the corner and the gutter along the diagonal.
constexpr uint32_t kMargin = 1;
constexpr uint32_t kGutter = 3;
constexpr uint32_t kMinTileSide = 8;

struct Tile {
  glm::uvec2 corner;
  uint32_t side;

  float leg() const { return side - kMargin - kGutter; }

  // Maps between the two halves: the second triangle is the first turned about the middle of the tile.
  Vec2 in_half(Vec2 place, size_t half) const { return half == 0 ? place : static_cast<float>(side) - place; }
};

// Tiles for triangles with these legs, the longest first; none if they do not fit.
std::optional<std::vector<Tile>> pack_tiles(std::span<const float> legs, float texels_per_unit, uint32_t size) {
  std::vector<Tile> tiles;
  glm::uvec2 next{};
  uint32_t row_end = 0;
  for (const float leg : legs) {
    const uint32_t wanted = saturate_cast<uint16_t>(leg * texels_per_unit) + kMargin + kGutter;
    const uint32_t side = std::max(std::min(wanted, size), kMinTileSide);
    if (next.x + side > size) next = {0, row_end};
    row_end = std::max(row_end, next.y + side);
    if (row_end > size) return std::nullopt;
    tiles.push_back({next, side});
    next.x += side;
  }
  return tiles;
}

// The largest tiles that fit, up to `max_texels_per_unit`.
std::optional<std::vector<Tile>> lay_out(std::span<const float> legs, float max_texels_per_unit, uint32_t size) {
  constexpr int kBisections = 16;
  float fits = 0;
  float too_large = std::min(max_texels_per_unit, size / legs.front());
  for (int i = 0; i < kBisections; ++i) {
    const float middle = std::midpoint(fits, too_large);
    (pack_tiles(legs, middle, size) ? fits : too_large) = middle;
  }
  return pack_tiles(legs, fits, size);
}

// Texels much finer than the cloud add time but no detail.
float useful_texels_per_unit(const BucketGrid& cloud) {
  constexpr size_t kProbes = 1024;
  constexpr float kTexelsPerGap = 2;
  std::vector<float> gaps;
  for (size_t slot = 0; slot < cloud.size(); slot += div_ceil(cloud.size(), kProbes)) {
    std::array<Neighbour, 4> scratch;
    if (const auto nearest = cloud.neighbours_of(slot, scratch); !nearest.empty())
      gaps.push_back(std::sqrt(nearest.back().distance_squared));
  }
  return kTexelsPerGap / quantile(gaps, 0.5f);
}

// Gives a triangle three vertices of its own, which lie at the corners of its half of a tile.
void copy_triangle(const MeshData& mesh, size_t triangle, const Tile& tile, size_t half, MeshData& baked) {
  constexpr std::array<Vec2, 3> kCorners{{{0, 0}, {1, 0}, {0, 1}}};
  for (size_t corner = 0; corner < 3; ++corner) {
    const size_t vertex = 3 * triangle + corner;
    baked.positions[vertex] = mesh.positions[mesh.indices[vertex]];
    baked.normals[vertex] = mesh.normals[mesh.indices[vertex]];
    baked.colors[vertex] = mesh.colors[mesh.indices[vertex]];
    const Vec2 texel = Vec2(tile.corner) + tile.in_half(float{kMargin} + kCorners[corner] * tile.leg(), half);
    baked.uvs[vertex] = texel / static_cast<float>(baked.texture->width);
  }
}

void paint_triangle(size_t triangle, const Tile& tile, size_t half, const BucketGrid& cloud,
                    std::span<const Rgb8> colours, MeshData& baked) {
  const Vec3 base = baked.positions[3 * triangle];
  const Vec3 along_x = (baked.positions[3 * triangle + 1] - base) / tile.leg();
  const Vec3 along_y = (baked.positions[3 * triangle + 2] - base) / tile.leg();
  uint32_t slot = 0;
  for (uint32_t y = 0; y < tile.side; ++y) {
    for (uint32_t x = 0; x + y + half < tile.side; ++x) {
      const Vec2 centre(x + 0.5f, y + 0.5f);
      const Vec3 position = base + along_x * (centre.x - kMargin) + along_y * (centre.y - kMargin);
      if (const auto nearest = cloud.nearest(position, kInfinity, slot)) slot = nearest->slot;
      const glm::uvec2 texel = tile.corner + glm::uvec2(tile.in_half(centre, half));
      uint8_t* rgba = &baked.texture->rgba[4 * (size_t{texel.y} * baked.texture->width + texel.x)];
      for (int channel = 0; channel < 3; ++channel) rgba[channel] = colours[cloud.point_index(slot)][channel];
    }
  }
}

MeshData unwelded_blank(const MeshData& mesh, uint32_t size) {
  const size_t count = 3 * mesh.triangle_count();
  MeshData baked;
  baked.set_extent(mesh);
  baked.positions.resize(count);
  baked.normals.resize(count);
  baked.colors.resize(count);
  baked.uvs.resize(count);
  baked.indices.resize(count);
  std::iota(baked.indices.begin(), baked.indices.end(), 0u);
  baked.texture = MeshTexture{std::vector<uint8_t>(size_t{4} * size * size, 255), size, size};
  return baked;
}

}  // namespace

std::optional<MeshData> bake_mesh_texture(const MeshData& mesh, std::span<const Vec3> positions,
                                          std::span<const Rgb8> colours, uint32_t texture_size) {
  constexpr size_t kTrianglesPerTask = 64;
  const uint64_t tiles_per_side = texture_size / kMinTileSide;
  if (positions.size() != colours.size() || mesh.triangle_count() > 2 * tiles_per_side * tiles_per_side)
    return std::nullopt;

  const std::vector<float> areas = triangle_areas(mesh);
  std::vector<uint32_t> by_area(areas.size());
  std::iota(by_area.begin(), by_area.end(), 0u);
  std::ranges::stable_sort(by_area, std::greater{}, [&](uint32_t triangle) { return areas[triangle]; });
  const auto legs =
      parallel_map(div_ceil(areas.size(), 2), [&](size_t i) { return std::sqrt(2 * areas[by_area[2 * i]]); });
  if (legs.empty() || legs.front() == 0) return std::nullopt;

  const BucketGrid cloud(positions);
  const auto tiles = lay_out(legs, useful_texels_per_unit(cloud), texture_size);
  if (cloud.size() == 0 || !tiles) return std::nullopt;

  MeshData baked = unwelded_blank(mesh, texture_size);
  const auto bake_triangle = [&](size_t rank) {
    copy_triangle(mesh, by_area[rank], (*tiles)[rank / 2], rank % 2, baked);
    paint_triangle(by_area[rank], (*tiles)[rank / 2], rank % 2, cloud, colours, baked);
  };
  parallel_for(by_area.size(), bake_triangle, kTrianglesPerTask);
  return baked;
}

}  // namespace qeb
