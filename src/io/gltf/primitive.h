#pragma once

#include <glm/mat4x4.hpp>

#include "core/data/mesh_data.h"
#include "io/gltf/accessor.h"
#include "io/gltf/cloud.h"

namespace qeb {

// By glTF's numbers. Triangle strips and fans are not read.
enum class PrimitiveMode { Points, Lines, LineLoop, LineStrip, Triangles };

// A primitive that has positions. Each other attribute is absent where the file has none that can be read.
struct GltfPrimitive {
  PrimitiveMode mode;
  GltfAccessor positions;
  std::optional<GltfAccessor> indices;
  std::optional<GltfAccessor> normals;
  std::optional<GltfAccessor> colours;
  std::optional<GltfAccessor> uvs;
  Rgba8 base_colour;
  std::optional<size_t> base_colour_image;

  // At most what one placed copy takes while the file is read.
  uint64_t bytes_needed() const;
};

// The primitives of a mesh that have anything to show.
std::vector<GltfPrimitive> open_primitives(const GltfDocument& document, size_t mesh);

// Appends the primitive's vertices, and those of its triangles whose corners exist and are finite.
void append_gltf_triangles(const GltfPrimitive& primitive, const Mat4& world, MeshData& mesh);

// Appends points or lines in the order of their positions; indices are not read.
void append_gltf_points(const GltfPrimitive& primitive, const Mat4& world, GltfCloudParts& parts);

}  // namespace qeb
