#include "io/mesh/finish.h"
#include "io/ply/body.h"
#include "io/ply/ply.h"
#include "io/reader.h"

namespace qeb {
namespace {

constexpr uint32_t kBinaryMeshGrey = pack_color(200, 200, 205);
constexpr uint8_t kAsciiMeshGrey = 200;
constexpr std::string_view kTruncated = "PLY vertex data truncated";

Status read_binary_vertices(Bytes file, const PlyHeader& header, const PlyVertexLayout& layout, MeshData& mesh) {
  const auto vertices = QEB_TRY(PlyBinaryVertices::locate(file, header, layout, kTruncated));
  const uint64_t count = header.vertex_count();
  QEB_TRY(require_mesh_memory(count, std::min<uint64_t>(header.face_count(), file.size() / 4)));
  mesh.origin = first_finite_position(count, [&](size_t i) { return vertices.position(i); });
  mesh.positions = parallel_map(count, [&](size_t i) { return Vec3(vertices.position(i) - mesh.origin); });
  mesh.normals = parallel_map(count, [&](size_t i) { return vertices.normal(i); });
  mesh.colors = parallel_map(count, [&](size_t i) { return std::bit_cast<Rgba8>(vertices.color(i, kBinaryMeshGrey)); });
  return {};
}

Status read_ascii_vertices(Bytes file, const PlyHeader& header, const PlyVertexLayout& layout, MeshData& mesh) {
  QEB_TRY(require_utf8(as_text(file).substr(header.data_offset), "ASCII PLY not UTF-8"));
  const PlyElement& element = *header.find("vertex");
  std::string_view text = seek_ascii_element(file, header, element);
  QEB_TRY(require_mesh_memory(possible_ascii_vertices(text, header),
                              std::min<uint64_t>(header.face_count(), file.size() / 8)));

  PlyAsciiVertex vertex(element, layout);
  std::optional<DVec3> origin;
  for (uint64_t i = 0; i < element.count; ++i) {
    const std::string_view line = take_filled_line(text);
    if (line.empty()) return fail("{}", kTruncated);
    if (!vertex.read(line)) return fail("PLY vertex line too short");
    const DVec3 position = vertex.position();
    if (!origin && is_finite(position)) mesh.origin = origin.emplace(position);
    mesh.positions.push_back(position - mesh.origin);
    mesh.normals.push_back(vertex.normal());
    mesh.colors.push_back(std::bit_cast<Rgba8>(vertex.color(kAsciiMeshGrey)));
  }
  return {};
}

// The list that holds a face's corners, or null.
const PlyProperty* find_index_list(const PlyElement& faces) {
  const PlyProperty* first = nullptr;
  for (const PlyProperty& property : faces.properties) {
    if (!property.count_type) continue;
    if (property.name == "vertex_indices" || property.name == "vertex_index") return &property;
    if (!first) first = &property;
  }
  return first;
}

void add_polygon(std::span<const uint32_t> corners, MeshData& mesh) {
  const auto exists = [&](uint32_t corner) { return corner < mesh.positions.size(); };
  if (std::ranges::all_of(corners, exists)) append_fan(corners, mesh.indices);
}

void read_binary_faces(Bytes file, const PlyHeader& header, const PlyElement& faces, const PlyProperty& index_list,
                       MeshData& mesh) {
  ByteCursor cursor = seek_binary_element(file, header, faces);
  std::vector<uint32_t> corners;
  for (uint64_t face = 0; face < faces.count; ++face) {
    corners.clear();
    for (const PlyProperty& property : faces.properties) {
      const Bytes items = take_binary_property(cursor, property, header.little_endian());
      if (&property != &index_list) continue;
      for (size_t at = 0; at < items.size(); at += property.type.size) {
        corners.push_back(static_cast<uint32_t>(read_ply_uint(&items[at], property.type.size, header.little_endian())));
      }
    }
    // A face of no corners is padding, or the end of a cut file.
    if (corners.empty()) return;
    add_polygon(corners, mesh);
  }
}

void read_ascii_faces(Bytes file, const PlyHeader& header, const PlyElement& faces, const PlyProperty& index_list,
                      MeshData& mesh) {
  std::string_view text = seek_ascii_element(file, header, faces);
  std::vector<uint32_t> corners;
  for (uint64_t face = 0; face < faces.count && !text.empty(); ++face) {
    std::string_view line = take_filled_line(text);
    for (const PlyProperty& earlier : std::span(faces.properties.data(), &index_list))
      skip_ascii_property(line, earlier);
    const uint64_t count = parse_number<uint64_t>(take_word(line)).value_or(0);
    corners.clear();
    while (corners.size() < count && !line.empty()) {
      if (const auto corner = parse_number<uint32_t>(take_word(line))) corners.push_back(*corner);
    }
    if (corners.size() == count) add_polygon(corners, mesh);
  }
}

}  // namespace

Result<MeshData> read_ply_mesh(const fs::path& path, Progress& progress) {
  const auto file = QEB_TRY(map_source(path, "PLY"));
  const auto header = QEB_TRY(parse_ply_header(file.bytes()));
  if (header.vertex_count() == 0) return fail("PLY mesh has no vertices");
  progress.total = saturating_add(header.vertex_count(), header.face_count());
  const auto layout = QEB_TRY(PlyVertexLayout::of(header));
  const bool ascii = header.format == PlyFormat::Ascii;

  MeshData mesh{.has_colours = gives_colours(layout, ascii)};
  QEB_TRY((ascii ? read_ascii_vertices : read_binary_vertices)(file.bytes(), header, layout, mesh));
  progress.add(header.vertex_count());

  const PlyElement* faces = header.find("face");
  if (const PlyProperty* index_list = faces ? find_index_list(*faces) : nullptr) {
    (ascii ? read_ascii_faces : read_binary_faces)(file.bytes(), header, *faces, *index_list, mesh);
  }
  progress.advance_to(progress.total);
  return finish_mesh(std::move(mesh), is_complete(layout.normal), "PLY face element produced no triangles", progress);
}

}  // namespace qeb
