#include "render/layers/mesh_layer.h"

#include <algorithm>

#include "base/parallel.h"
#include "render/layers/picture.h"

namespace qeb {
namespace {

constexpr Rgba8 kWhite{255};

gpu::Texture upload_mesh_texture(gpu::Device& device, const MeshData& mesh) {
  if (!mesh.texture || mesh.uvs.size() != mesh.positions.size()) return {};
  const auto& [rgba, width, height] = *mesh.texture;
  return upload_picture(device, "qeb.mesh.tex", {std::max(width, 1u), std::max(height, 1u)}, rgba);
}

std::vector<MeshVertex> interleave_vertices(const MeshData& mesh, bool textured) {
  return parallel_map(mesh.positions.size(), [&](size_t i) {
    return MeshVertex{mesh.positions[i], at_or(mesh.normals, i, Vec3(0)), at_or(mesh.colors, i, kWhite),
                      textured ? mesh.uvs[i] : Vec2(0)};
  });
}

std::vector<uint32_t> sound_triangles(const MeshData& mesh) {
  std::vector<uint32_t> indices;
  indices.reserve(mesh.indices.size());
  for (size_t triangle = 0; triangle < mesh.triangle_count(); ++triangle) {
    const auto corners = std::span(mesh.indices).subspan(3 * triangle, 3);
    if (std::ranges::max(corners) < mesh.positions.size())
      indices.insert(indices.end(), corners.begin(), corners.end());
  }
  return indices;
}

}  // namespace

MeshLayer MeshLayer::upload(gpu::Device& device, const BindGroupLayouts& layouts, const MeshData& mesh) {
  auto texture = upload_mesh_texture(device, mesh);
  const bool textured = static_cast<bool>(texture);
  // The shader multiplies by the texture, so white leaves the vertex colours as they are.
  if (!textured) texture = upload_picture(device, "qeb.mesh.tex", {1, 1}, bytes_of_value(kWhite));
  const auto sampler = device.create_sampler(
      {"qeb.mesh.sampler", gpu::Filter::Linear, gpu::AddressMode::Repeat, gpu::AddressMode::Repeat});

  MeshLayer layer;
  layer.texture = device.create_bind_group("qeb.mesh.tex.bg", layouts.mesh_texture, {texture, sampler});
  layer.vertices =
      device.create_buffer("qeb.mesh.vbuf", gpu::BufferUsage::Vertex, bytes_of(interleave_vertices(mesh, textured)));
  layer.indices = device.create_buffer("qeb.mesh.ibuf", gpu::BufferUsage::Index, bytes_of(sound_triangles(mesh)));
  return layer;
}

}  // namespace qeb
