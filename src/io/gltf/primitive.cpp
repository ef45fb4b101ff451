#include "io/gltf/primitive.h"

#include <numeric>

#include "core/data/mesh_geometry.h"
#include "core/scene/placement.h"
#include "io/gltf/document.h"

namespace qeb {
namespace {

// For the vertices that a short colour list leaves out.
constexpr Rgba8 kDefaultColour{200, 200, 205, 255};

const tinygltf::PbrMetallicRoughness& material_of(const tinygltf::Model& model, const tinygltf::Primitive& primitive) {
  static const tinygltf::PbrMetallicRoughness plain;
  return primitive.material < 0 ? plain : at(model.materials, primitive.material).pbrMetallicRoughness;
}

std::optional<GltfPrimitive> open_primitive(const GltfDocument& document, const tinygltf::Primitive& source) {
  const auto attribute = [&](const std::string& semantic, std::initializer_list<int> widths) {
    const auto found = source.attributes.find(semantic);
    return found == source.attributes.end() ? std::nullopt : GltfAccessor::open(document, found->second, widths);
  };
  const auto positions = attribute("POSITION", {3});
  if (!positions || source.mode < 0 || source.mode > std::to_underlying(PrimitiveMode::Triangles)) return std::nullopt;

  const auto& material = material_of(document.model, source);
  GltfPrimitive primitive{.mode = static_cast<PrimitiveMode>(source.mode),
                          .positions = *positions,
                          .indices = GltfAccessor::open(document, source.indices, {1}),
                          .normals = attribute("NORMAL", {3}),
                          .colours = attribute("COLOR_0", {3, 4}),
                          .uvs = attribute(fmt::format("TEXCOORD_{}", material.baseColorTexture.texCoord), {2})};
  for (int channel = 0; channel < 4; ++channel) {
    const auto factor = static_cast<float>(at_or(material.baseColorFactor, channel, 1));
    primitive.base_colour[channel] = saturate_cast<uint8_t>(factor * 255);
  }
  if (material.baseColorTexture.index >= 0) {
    const int image = at(document.model.textures, material.baseColorTexture.index).source;
    if (image >= 0) primitive.base_colour_image = image;
  }
  return primitive;
}

std::vector<Rgba8> vertex_colours(const GltfPrimitive& primitive) {
  const size_t count = primitive.positions.size();
  if (!primitive.colours) return std::vector(count, primitive.base_colour);
  std::vector<Rgba8> colours = primitive.colours->read_colours(count);
  colours.resize(count, kDefaultColour);
  return colours;
}

// The whole triples that name existing vertices.
std::vector<uint32_t> triangle_indices(const GltfPrimitive& primitive) {
  const size_t count = primitive.positions.size();
  std::vector<uint32_t> indices = primitive.indices ? primitive.indices->read_indices() : std::vector<uint32_t>(count);
  if (!primitive.indices) std::iota(indices.begin(), indices.end(), 0u);
  size_t kept = 0;
  for (size_t i = 0; i + 3 <= indices.size(); i += 3) {
    if (std::max({indices[i], indices[i + 1], indices[i + 2]}) >= count) continue;
    for (size_t corner = 0; corner < 3; ++corner) indices[kept++] = indices[i + corner];
  }
  indices.resize(kept);
  return indices;
}

}  // namespace

uint64_t GltfPrimitive::bytes_needed() const {
  constexpr uint64_t kBytesPerVertex = 96;
  constexpr uint64_t kBytesPerIndex = 12;
  const uint64_t index_count = indices ? indices->size() : 0;
  return saturating_add(saturating_mul(positions.size(), kBytesPerVertex), saturating_mul(index_count, kBytesPerIndex));
}

std::vector<GltfPrimitive> open_primitives(const GltfDocument& document, size_t mesh) {
  std::vector<GltfPrimitive> primitives;
  for (const tinygltf::Primitive& source : at(document.model.meshes, mesh).primitives) {
    if (const auto primitive = open_primitive(document, source)) primitives.push_back(*primitive);
  }
  return primitives;
}

void append_gltf_triangles(const GltfPrimitive& primitive, const Mat4& world, MeshData& mesh) {
  const size_t count = primitive.positions.size();
  const MeshData local{.positions = primitive.positions.read_vectors(count), .indices = triangle_indices(primitive)};
  const bool has_normals = primitive.normals && primitive.normals->size() >= count;
  const std::vector<Vec3> normals = has_normals ? primitive.normals->read_vectors(count) : vertex_normals(local);
  const std::vector<Rgba8> colours = vertex_colours(primitive);
  const std::vector<Vec2> uvs = primitive.uvs ? primitive.uvs->read_texture_coordinates(count) : std::vector<Vec2>();

  const auto base = static_cast<uint32_t>(mesh.positions.size());
  for (size_t i = 0; i < count; ++i) {
    mesh.positions.push_back(transform_point(world, local.positions[i]));
    mesh.normals.push_back(normalize_or(Mat3(world) * normals[i], Vec3{}));
    mesh.colors.push_back(colours[i]);
    mesh.uvs.push_back(at_or(uvs, i, Vec2{}));
  }
  for (size_t i = 0; i < local.indices.size(); i += 3) {
    const std::array corners{base + local.indices[i], base + local.indices[i + 1], base + local.indices[i + 2]};
    if (std::ranges::all_of(corners, [&](uint32_t corner) { return is_finite(mesh.positions[corner]); }))
      mesh.indices.insert(mesh.indices.end(), corners.begin(), corners.end());
  }
}

void append_gltf_points(const GltfPrimitive& primitive, const Mat4& world, GltfCloudParts& parts) {
  const size_t count = primitive.positions.size();
  const std::vector<Vec3> positions = primitive.positions.read_vectors(count);
  const std::vector<Rgba8> colours = vertex_colours(primitive);
  const auto vertex = [&](size_t i) {
    return PackedPoint{transform_point(world, positions[i]), pack_color(Rgb8(colours[i]))};
  };
  if (primitive.mode == PrimitiveMode::Points) {
    for (size_t i = 0; i < count; ++i) parts.points.push_back(vertex(i));
    return;
  }

  for (size_t i = 0; i < count; ++i) parts.line_vertices.push_back(vertex(i));
  const size_t step = primitive.mode == PrimitiveMode::Lines ? 2 : 1;
  for (size_t i = 0; i + 1 < count; i += step) parts.line_segments.push_back({vertex(i).pos, vertex(i + 1).pos});
  if (primitive.mode == PrimitiveMode::LineLoop) parts.line_segments.push_back({vertex(count - 1).pos, vertex(0).pos});
}

}  // namespace qeb
