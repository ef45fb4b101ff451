#include "io/mesh/stl.h"

#include <numeric>

#include "io/mesh/finish.h"
#include "io/reader.h"

namespace qeb {
namespace {

constexpr size_t kShortestFile = 15;
constexpr size_t kCountOffset = 80;
constexpr size_t kHeaderBytes = 84;
constexpr size_t kRecordBytes = 50;

// As at the start of a binary record.
struct StlTriangle {
  Vec3 normal;
  std::array<Vec3, 3> vertices;
};

// Only the length tells: binary files may begin with "solid" too.
std::optional<uint32_t> binary_triangle_count(Bytes file) {
  if (file.size() < kHeaderBytes) return std::nullopt;
  const auto count = load_le<uint32_t>(&file[kCountOffset]);
  return file.size() == kHeaderBytes + kRecordBytes * count ? std::optional(count) : std::nullopt;
}

std::vector<StlTriangle> parse_ascii_triangles(std::string_view text) {
  const auto take_keyword = [](std::string_view& line, std::string_view keyword) {
    if (!line.starts_with(keyword)) return false;
    line.remove_prefix(keyword.size());
    return true;
  };
  std::vector<StlTriangle> triangles;
  std::vector<Vec3> pending;
  Vec3 normal{};
  while (!text.empty()) {
    std::string_view line = trim(take_line(text));
    if (take_keyword(line, "facet normal")) {
      normal = {};
      read_numbers<float>(line, {&normal.x, 3});
      pending.clear();
    } else if (take_keyword(line, "vertex")) {
      if (Vec3 corner; read_numbers<float>(line, {&corner.x, 3}) == 3) pending.push_back(corner);
    } else if (line.starts_with("endfacet") && pending.size() >= 3) {
      triangles.push_back({normal, {pending[0], pending[1], pending[2]}});
      pending.clear();
    }
  }
  return triangles;
}

Result<std::vector<StlTriangle>> read_triangles(Bytes file) {
  if (const auto count = binary_triangle_count(file)) {
    QEB_TRY(require_mesh_memory(uint64_t{3} * *count, *count));
    return parallel_map(*count, [&](size_t i) { return load_le<StlTriangle>(&file[kHeaderBytes + i * kRecordBytes]); });
  }
  QEB_TRY(require_utf8(as_text(file), "ASCII STL is not valid UTF-8"));
  return parse_ascii_triangles(as_text(file));
}

Vec3 facet_normal(const StlTriangle& triangle) {
  constexpr float kMinLengthSquared = 1e-12f;
  if (length_squared(triangle.normal) > kMinLengthSquared) {
    if (const auto stored = try_normalize(triangle.normal)) return *stored;
  }
  const auto& [a, b, c] = triangle.vertices;
  return normalize_or(glm::cross(b - a, c - a), Vec3(0));
}

Result<MeshData> stl_triangles_to_mesh(std::vector<StlTriangle> triangles, Progress& progress) {
  std::erase_if(triangles, [](const StlTriangle& triangle) {
    return !std::ranges::all_of(triangle.vertices, is_finite<3, float>);
  });
  if (triangles.empty()) return fail("STL contains no triangles");
  const size_t count = 3 * triangles.size();
  QEB_TRY(require_mesh_memory(count, triangles.size()));

  MeshData mesh{.has_colours = false};
  mesh.positions = parallel_map(count, [&](size_t i) { return triangles[i / 3].vertices[i % 3]; });
  mesh.normals = parallel_map(count, [&](size_t i) { return facet_normal(triangles[i / 3]); });
  mesh.colors.assign(count, {190, 190, 190, 255});
  mesh.indices.resize(count);
  std::iota(mesh.indices.begin(), mesh.indices.end(), 0u);
  centre_on_bounds(mesh.positions, mesh);
  progress.finished = true;
  return mesh;
}

}  // namespace

Result<MeshData> read_stl(const fs::path& path, Progress& progress) {
  const auto file = QEB_TRY(map_source(path, "STL"));
  if (file.size() < kShortestFile) return fail("STL file is too short to be valid");
  auto triangles = QEB_TRY(read_triangles(file.bytes()));
  progress.total = triangles.size();
  return stl_triangles_to_mesh(std::move(triangles), progress);
}

}  // namespace qeb
