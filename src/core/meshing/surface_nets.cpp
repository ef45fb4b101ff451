// Surface nets (Gibson, 1998) with one vertex for each sheet that passes through a cell (Nielson, "Dual Marching
// Cubes", 2004), which keeps the mesh manifold where sheets come close.

#include "core/meshing/surface_nets.h"

#include "base/parallel.h"
#include "core/grid/cell_index.h"
#include "core/grid/union_find.h"

namespace qeb {
namespace {

// An edge is numbered by its lower corner and its axis; half of these numbers are unused.
constexpr int kEdgeNumbers = 24;
constexpr int edge_number(int corner, int axis) { return 3 * corner + axis; }
constexpr int edge_between(int a, int b) { return edge_number(a & b, std::countr_zero(static_cast<unsigned>(a ^ b))); }

IVec3 corner_offset(int corner) { return {corner & 1, corner >> 1 & 1, corner >> 2}; }

constexpr int8_t kNone = -1;

// How the surface passes through a cell with a given set of inside corners.
struct Sheets {
  std::array<int8_t, kEdgeNumbers> of_edge;  // kNone for an edge that is not crossed.
  uint8_t count = 0;
  int8_t twice_crossed_face = kNone;  // 2 × axis + side of a face that one sheet crosses twice.
};

std::array<int, 4> corners_around_face(int face) {
  const int axis = face / 2;
  const int base = face % 2 << axis;
  const int u = 1 << (axis + 1) % 3;
  const int v = 1 << (axis + 2) % 3;
  return {base, base | u, base | u | v, base | v};
}

// On every face, the surface joins the two edges that bound each run of inside corners.
Sheets trace_sheets(uint8_t inside) {
  const auto is_inside = [&](int corner) { return (inside >> corner & 1) != 0; };
  UnionFind joined = union_find_new_sized(kEdgeNumbers);
  std::array<std::vector<int>, 6> entries;
  for (int face = 0; face < 6; ++face) {
    const auto corners = corners_around_face(face);
    const auto corner = [&](int step) { return corners[step % 4]; };
    for (int outside = 0; outside < 4; ++outside) {
      if (is_inside(corner(outside)) || !is_inside(corner(outside + 1))) continue;
      int last = outside + 1;
      while (is_inside(corner(last + 1))) ++last;
      entries[face].push_back(edge_between(corner(outside), corner(outside + 1)));
      joined.union_sets(entries[face].back(), edge_between(corner(last), corner(last + 1)));
    }
  }

  Sheets sheets;
  for (uint32_t edge = 0; edge < kEdgeNumbers; ++edge) {
    const uint32_t root = joined.find_root(edge);
    sheets.of_edge[edge] = joined.size[root] == 1 ? kNone : root == edge ? sheets.count++ : sheets.of_edge[root];
  }
  for (int face = 0; face < 6; ++face) {
    if (entries[face].size() == 2 && sheets.of_edge[entries[face][0]] == sheets.of_edge[entries[face][1]])
      sheets.twice_crossed_face = face;
  }
  return sheets;
}

const Sheets& sheets_of(uint8_t inside) {
  static const auto table = [] {
    std::array<Sheets, 256> all;
    for (size_t corners = 0; corners < all.size(); ++corners) all[corners] = trace_sheets(corners);
    return all;
  }();
  return table[inside];
}

class Net {
 public:
  explicit Net(std::span<const CrossedCell> cells)
      : cells_(cells),
        index_(partition_by_key(cells.size(), [&](size_t i) { return std::optional(cells[i].key); }).cells),
        sheets_(parallel_map(cells.size(), [&](size_t i) { return &choose_sheets(cells[i]); })),
        first_vertex_(cells.size() + 1) {
    for (size_t i = 0; i < cells.size(); ++i) first_vertex_[i + 1] = first_vertex_[i] + sheets_[i]->count;
  }

  size_t vertex_count() const { return first_vertex_.back(); }

  // Each vertex lies at the mean of its sheet's edge crossings.
  void place_vertices(size_t i, float cell_size, MeshData& mesh) const {
    const CrossedCell& cell = cells_[i];
    std::array<Vec4, 4> sums{};
    for (int edge = 0; edge < kEdgeNumbers; ++edge) {
      const int8_t sheet = sheets_[i]->of_edge[edge];
      if (sheet == kNone) continue;
      const int corner = edge / 3;
      const int axis = edge % 3;
      Vec3 crossing = corner_offset(corner);
      crossing[axis] = cell.field[corner] / (cell.field[corner] - cell.field[corner | 1 << axis]);
      sums[sheet] += Vec4(crossing, 1);
    }
    for (int sheet = 0; sheet < sheets_[i]->count; ++sheet) {
      mesh.positions[first_vertex_[i] + sheet] = (Vec3(cell.key) + Vec3(sums[sheet]) / sums[sheet].w) * cell_size;
      mesh.colors[first_vertex_[i] + sheet] = Rgba8(cell.colour, 255);
    }
  }

  // The vertices around the edge that leaves a cell's corner 0 along `axis`, counter-clockwise from outside.
  std::optional<std::array<uint32_t, 4>> quad_around(size_t i, int axis) const {
    if (sheets_[i]->of_edge[edge_number(0, axis)] == kNone) return std::nullopt;
    const auto corners = corners_around_face(2 * axis);
    std::array<uint32_t, 4> quad;
    for (int k = 0; k < 4; ++k) {
      const auto other = k == 0 ? i : index_.find(cells_[i].key - corner_offset(corners[k]));
      if (!other) return std::nullopt;
      quad[k] = first_vertex_[*other] + sheets_[*other]->of_edge[edge_number(corners[k], axis)];
    }
    if (!(cells_[i].field[0] < 0)) std::swap(quad[1], quad[3]);
    return quad;
  }

 private:
  // Two sheets that both cross their common face twice would meet in an edge of four triangles. Joining that face's
  // inside corners instead splits each in two (Wenger, "Isosurfaces", 2013).
  const Sheets& choose_sheets(const CrossedCell& cell) const {
    const uint8_t inside = inside_corners(cell.field);
    const int face = sheets_of(inside).twice_crossed_face;
    if (face == kNone) return sheets_of(inside);
    IVec3 beyond = cell.key;
    beyond[face / 2] += face % 2 == 0 ? -1 : 1;
    const auto other = index_.find(beyond);
    const bool pinched = other && sheets_of(inside_corners(cells_[*other].field)).twice_crossed_face == (face ^ 1);
    return sheets_of(pinched ? ~inside : inside);
  }

  std::span<const CrossedCell> cells_;
  CellIndex index_;
  std::vector<const Sheets*> sheets_;
  std::vector<uint32_t> first_vertex_;
};

void split_along_shorter_diagonal(std::array<uint32_t, 4> quad, std::span<const Vec3> positions,
                                  std::vector<uint32_t>& indices) {
  if (length_squared(positions[quad[1]] - positions[quad[3]]) < length_squared(positions[quad[0]] - positions[quad[2]]))
    std::ranges::rotate(quad, quad.begin() + 1);
  indices.insert(indices.end(), {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
}

}  // namespace

MeshData surface_nets(std::span<const CrossedCell> cells, float cell) {
  const Net net(cells);
  MeshData mesh;
  mesh.positions.resize(net.vertex_count());
  mesh.colors.resize(net.vertex_count());
  parallel_for(cells.size(), [&](size_t i) { net.place_vertices(i, cell, mesh); });

  const auto parts = parallel_map_chunks(cells.size(), kDefaultChunkSize, [&](Chunk chunk) {
    std::vector<uint32_t> indices;
    for (size_t i = chunk.begin; i < chunk.end; ++i) {
      for (int axis = 0; axis < 3; ++axis) {
        if (const auto quad = net.quad_around(i, axis)) split_along_shorter_diagonal(*quad, mesh.positions, indices);
      }
    }
    return indices;
  });
  mesh.indices.reserve(6 * cells.size());
  for (const auto& part : parts) mesh.indices.insert(mesh.indices.end(), part.begin(), part.end());
  return mesh;
}

}  // namespace qeb
