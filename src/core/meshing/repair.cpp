#include "core/meshing/repair.h"

#include "base/parallel.h"
#include "core/data/mesh_geometry.h"
#include "core/grid/cell_index.h"
#include "core/grid/index_lists.h"
#include "core/grid/union_find.h"

namespace qeb {
namespace {

// Lengths are in units of the resolution, areas in its square.
constexpr float kMaxGapPerimeter = 40;
constexpr float kMaxSpeckArea = 40;
constexpr float kBackThickness = 0.25f;

// A piece counts as closed but for its holes if capping them adds no more than this share to its area.
constexpr double kMaxCapShare = 0.25;

// Half-edge i leaves the vertex `indices[i]` along its triangle.
uint32_t next_half_edge(uint32_t edge) { return edge % 3 == 2 ? edge - 2 : edge + 1; }

// For every half-edge the one that runs against it, or kNoIndex on a border.
std::vector<uint32_t> find_twins(const MeshData& mesh) {
  const IndexLists leaving = group_indices(mesh.indices, mesh.positions.size());
  return parallel_map(mesh.indices.size(), [&](size_t edge) {
    for (const uint32_t other : leaving[mesh.indices[next_half_edge(edge)]]) {
      if (mesh.indices[next_half_edge(other)] == mesh.indices[edge]) return other;
    }
    return kNoIndex;
  });
}

uint32_t add_vertex(MeshData& mesh, Vec3 position, Rgba8 colour) {
  mesh.positions.push_back(position);
  mesh.colors.push_back(colour);
  return mesh.positions.size() - 1;
}

// The vertices along a border, in the direction of its triangles.
using Border = std::vector<uint32_t>;

// A vertex at which borders touch is split, so that each fan of triangles around it has its own.
std::vector<Border> trace_borders(MeshData& mesh) {
  const std::vector<uint32_t> twins = find_twins(mesh);
  std::vector<bool> traced(twins.size());
  std::vector<bool> has_fan(mesh.positions.size());
  std::vector<Border> borders;
  for (uint32_t start = 0; start < twins.size(); ++start) {
    if (twins[start] != kNoIndex || traced[start]) continue;
    Border& border = borders.emplace_back();
    for (uint32_t edge = start; !traced[edge];) {
      traced[edge] = true;
      edge = next_half_edge(edge);
      const uint32_t shared = mesh.indices[edge];
      border.push_back(has_fan[shared] ? add_vertex(mesh, mesh.positions[shared], mesh.colors[shared]) : shared);
      has_fan[shared] = true;
      for (; twins[edge] != kNoIndex; edge = next_half_edge(twins[edge])) mesh.indices[edge] = border.back();
      mesh.indices[edge] = border.back();
    }
  }
  return borders;
}

// Calls `visit(from, to)` for every edge of a border.
template <class Visit>
void for_each_edge(const Border& border, Visit&& visit) {
  for (size_t i = 0; i < border.size(); ++i) visit(border[i], border[(i + 1) % border.size()]);
}

// The fan of triangles that would close a border.
struct Cap {
  Vec3 centre;
  Rgba8 colour;
  double perimeter = 0;
  double area = 0;
  double flatness = 0;  // 1 for a plane fan, and less the more it bends or folds over.
};

Cap measure_cap(const MeshData& mesh, const Border& border) {
  DVec3 position_sum{};
  glm::dvec4 colour_sum{};
  for (const uint32_t vertex : border) {
    position_sum += DVec3(mesh.positions[vertex]);
    colour_sum += glm::dvec4(mesh.colors[vertex]);
  }
  const auto count = static_cast<double>(border.size());
  Cap cap{position_sum / count, colour_sum / count};
  DVec3 area_vector{};
  for_each_edge(border, [&](uint32_t from, uint32_t to) {
    const DVec3 blade = glm::cross(mesh.positions[from] - cap.centre, mesh.positions[to] - cap.centre) / 2.0f;
    area_vector += blade;
    cap.area += glm::length(blade);
    cap.perimeter += glm::distance(mesh.positions[from], mesh.positions[to]);
  });
  cap.flatness = glm::length(area_vector) / cap.area;
  return cap;
}

// A connected part of the mesh.
struct Piece {
  double area = 0;
  double cap_area = 0;
  double volume = 0;
  bool is_open = false;
};

class Pieces {
 public:
  explicit Pieces(const MeshData& mesh) : of_vertex_(mesh.positions.size()) {
    UnionFind joined = union_find_new(mesh.positions.size());
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      joined.union_sets(mesh.indices[i], mesh.indices[i + 1]);
      joined.union_sets(mesh.indices[i], mesh.indices[i + 2]);
    }
    for (uint32_t vertex = 0; vertex < of_vertex_.size(); ++vertex) {
      const uint32_t root = joined.find_root(vertex);
      of_vertex_[vertex] = root == vertex ? pieces_.size() : of_vertex_[root];
      if (root == vertex) pieces_.emplace_back();
    }
    for (size_t triangle = 0; triangle < mesh.triangle_count(); ++triangle) {
      Piece& piece = of(mesh.indices[3 * triangle]);
      piece.area += glm::length(area_vector(mesh, triangle));
      largest_area_ = std::max(largest_area_, piece.area);
    }
  }

  Piece& of(uint32_t vertex) { return pieces_[of_vertex_[vertex]]; }
  double largest_area() const { return largest_area_; }

  // For a vertex just added to the mesh.
  void add_vertex_beside(uint32_t vertex) { of_vertex_.push_back(of_vertex_[vertex]); }

 private:
  std::vector<uint32_t> of_vertex_;
  std::vector<Piece> pieces_;
  double largest_area_ = 0;
};

void add_cap(MeshData& mesh, Pieces& pieces, const Border& border, const Cap& cap) {
  const uint32_t centre = add_vertex(mesh, cap.centre, cap.colour);
  pieces.add_vertex_beside(border.front());
  for_each_edge(border,
                [&](uint32_t from, uint32_t to) { mesh.indices.insert(mesh.indices.end(), {to, from, centre}); });
}

// Returns the borders that stay open.
std::vector<Border> cap_borders(MeshData& mesh, Pieces& pieces, std::vector<Border> borders, Closure closure,
                                float resolution) {
  constexpr double kMinHoleFlatness = 0.6;
  const auto caps = parallel_map(borders.size(), [&](size_t i) { return measure_cap(mesh, borders[i]); });
  for (size_t i = 0; i < borders.size(); ++i) pieces.of(borders[i].front()).cap_area += caps[i].area;

  std::vector<Border> still_open;
  for (size_t i = 0; i < borders.size(); ++i) {
    Piece& piece = pieces.of(borders[i].front());
    const bool is_gap = caps[i].perimeter < kMaxGapPerimeter * resolution && caps[i].area < kMaxCapShare * piece.area;
    const bool is_hole = piece.cap_area < kMaxCapShare * piece.area && caps[i].flatness > kMinHoleFlatness;
    if (is_gap || (is_hole && closure != Closure::Gaps)) {
      add_cap(mesh, pieces, borders[i], caps[i]);
    } else {
      piece.is_open = true;
      still_open.push_back(std::move(borders[i]));
    }
  }
  return still_open;
}

void turn_solids_outward(MeshData& mesh, Pieces& pieces) {
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    const DVec3 a = mesh.positions[mesh.indices[i]];
    const DVec3 b = mesh.positions[mesh.indices[i + 1]];
    const DVec3 c = mesh.positions[mesh.indices[i + 2]];
    pieces.of(mesh.indices[i]).volume += glm::dot(a, glm::cross(b - a, c - a)) / 6;
  }
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    const Piece& piece = pieces.of(mesh.indices[i]);
    if (!piece.is_open && piece.volume < 0) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
  }
}

// Makes each open piece a thin shell. The scanned side stays where it is.
void add_backs(MeshData& mesh, Pieces& pieces, std::span<const Border> borders, float thickness) {
  const std::vector<Vec3> normals = vertex_normals(mesh);
  std::vector<uint32_t> back_of(normals.size(), kNoIndex);
  for (uint32_t vertex = 0; vertex < back_of.size(); ++vertex) {
    if (!pieces.of(vertex).is_open) continue;
    back_of[vertex] = add_vertex(mesh, mesh.positions[vertex] - thickness * normals[vertex], mesh.colors[vertex]);
    pieces.add_vertex_beside(vertex);
  }
  for (size_t i = 0, front_end = mesh.indices.size(); i < front_end; i += 3) {
    if (back_of[mesh.indices[i]] == kNoIndex) continue;
    mesh.indices.insert(mesh.indices.end(),
                        {back_of[mesh.indices[i]], back_of[mesh.indices[i + 2]], back_of[mesh.indices[i + 1]]});
  }
  for (const Border& border : borders) {
    for_each_edge(border, [&](uint32_t from, uint32_t to) {
      mesh.indices.insert(mesh.indices.end(), {to, from, back_of[from], to, back_of[from], back_of[to]});
    });
  }
}

// Also drops the vertices that no triangle uses, which are pieces without area.
void drop_specks(MeshData& mesh, Pieces& pieces, double max_speck_area) {
  const double min_area = std::min(max_speck_area, pieces.largest_area());
  std::vector<uint32_t> new_index(mesh.positions.size(), kNoIndex);
  uint32_t kept = 0;
  for (uint32_t vertex = 0; vertex < new_index.size(); ++vertex) {
    if (pieces.of(vertex).area < min_area) continue;
    mesh.positions[kept] = mesh.positions[vertex];
    mesh.colors[kept] = mesh.colors[vertex];
    new_index[vertex] = kept++;
  }
  mesh.positions.resize(kept);
  mesh.colors.resize(kept);
  for (uint32_t& index : mesh.indices) index = new_index[index];
  std::erase(mesh.indices, kNoIndex);
}

}  // namespace

void repair_mesh(MeshData& mesh, Closure closure, float resolution) {
  std::vector<Border> borders = trace_borders(mesh);
  Pieces pieces(mesh);
  borders = cap_borders(mesh, pieces, std::move(borders), closure, resolution);
  turn_solids_outward(mesh, pieces);
  if (closure == Closure::Solid) add_backs(mesh, pieces, borders, kBackThickness * resolution);
  drop_specks(mesh, pieces, double{kMaxSpeckArea} * resolution * resolution);
  mesh.normals = vertex_normals(mesh);
}

}  // namespace qeb
