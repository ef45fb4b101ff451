#include "io/mesh/obj.h"

#include "base/log.h"
#include "core/store/memory_guard.h"
#include "io/mesh/finish.h"
#include "io/reader.h"

namespace qeb {
namespace {

constexpr uint32_t kObjGrey = pack_color(200, 200, 200);
constexpr uint32_t kNoIndex = kMaxU32;

// Indices from 0. They may point at statements further on, or at none.
struct Corner {
  uint32_t vertex;
  uint32_t normal;
};

struct ObjContents {
  std::vector<DVec3> positions;
  std::vector<Rgba8> colors;
  std::vector<Vec3> normals;
  std::vector<Corner> corners;  // Three per triangle.
  bool names_materials = false;
  bool gives_colours = false;
};

// References count from 1, or back from the `count` entries read so far; 0 is none.
uint32_t resolve(int64_t reference, size_t count) {
  const int64_t index = reference < 0 ? static_cast<int64_t>(count) + reference : reference - 1;
  return index < 0 ? kNoIndex : saturate_cast<uint32_t>(index);
}

// The corners of a face statement, from words of the form vertex/texture/normal.
void obj_face_corners(std::string_view words, const ObjContents& obj, std::vector<Corner>& corners) {
  const auto take_reference = [](std::string_view& word) {
    const std::string_view part = word.substr(0, word.find('/'));
    word.remove_prefix(std::min(part.size() + 1, word.size()));
    return parse_number<int64_t>(part).value_or(0);
  };
  corners.clear();
  while (!words.empty()) {
    std::string_view word = take_word(words);
    const int64_t vertex = take_reference(word);
    take_reference(word);
    const int64_t normal = take_reference(word);
    if (vertex != 0) corners.push_back({resolve(vertex, obj.positions.size()), resolve(normal, obj.normals.size())});
  }
}

void add_vertex(std::string_view words, ObjContents& obj) {
  std::array<double, 6> numbers;
  const size_t count = read_numbers<double>(words, numbers);
  if (count < 3) return;
  obj.positions.emplace_back(numbers[0], numbers[1], numbers[2]);
  uint32_t color = kObjGrey;
  if (count == numbers.size()) {
    const DVec3 rgb(numbers[3], numbers[4], numbers[5]);
    color = pack_clamped_color(max_component(rgb) > 1 ? rgb : rgb * 255.0);
    obj.gives_colours = true;
  }
  obj.colors.push_back(std::bit_cast<Rgba8>(color));
}

ObjContents parse_statements(std::string_view text) {
  ObjContents obj;
  std::vector<Corner> polygon;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    const std::string_view keyword = take_word(line);
    if (keyword == "v") {
      add_vertex(line, obj);
    } else if (keyword == "vn") {
      if (Vec3 normal; read_numbers<float>(line, {&normal.x, 3}) == 3) obj.normals.push_back(normal);
    } else if (keyword == "f") {
      obj_face_corners(line, obj, polygon);
      append_fan<Corner>(polygon, obj.corners);
    } else if (keyword == "mtllib" || keyword == "usemtl") {
      obj.names_materials = true;
    }
  }
  return obj;
}

// Adds the triangles whose vertices all exist, and returns whether any of them named a normal that does.
bool add_triangles(const ObjContents& obj, MeshData& mesh) {
  bool has_normals = false;
  for (size_t first = 0; first < obj.corners.size(); first += 3) {
    const auto triangle = std::span(obj.corners).subspan(first, 3);
    if (std::ranges::any_of(triangle, [&](Corner corner) { return corner.vertex >= obj.positions.size(); })) continue;
    for (const auto [vertex, normal] : triangle) {
      mesh.indices.push_back(vertex);
      if (normal >= obj.normals.size()) continue;
      mesh.normals[vertex] = obj.normals[normal];
      has_normals = true;
    }
  }
  return has_normals;
}

}  // namespace

Result<MeshData> read_obj(const fs::path& path, Progress& progress) {
  constexpr uint64_t kTypicalMemoryPerFileByte = 2;
  const auto file = QEB_TRY(map_source(path, "OBJ"));
  QEB_TRY(require_utf8(file.text(), "OBJ is not valid UTF-8"));
  QEB_TRY(require_memory("this mesh", file.size(), kTypicalMemoryPerFileByte));
  progress.total = file.size();

  ObjContents obj = parse_statements(without_byte_order_mark(file.text()));
  if (obj.positions.empty()) return fail("OBJ has no vertices");
  if (obj.corners.empty()) return fail("OBJ has no faces — load it as a point cloud instead");
  QEB_TRY(require_mesh_memory(obj.positions.size(), obj.corners.size() / 3));
  if (obj.names_materials) {
    log::info("qeb_io::simple", "OBJ references a material library; materials and textures are not read");
  }

  MeshData mesh{.has_colours = obj.gives_colours};
  mesh.origin = centre_of_finite(obj.positions);
  mesh.positions = parallel_map(obj.positions.size(), [&](size_t i) { return Vec3(obj.positions[i] - mesh.origin); });
  mesh.colors = std::move(obj.colors);
  mesh.normals.assign(mesh.positions.size(), Vec3(0));
  const bool has_normals = add_triangles(obj, mesh);
  return finish_mesh(std::move(mesh), has_normals, "OBJ faces referenced no valid vertices", progress);
}

}  // namespace qeb
