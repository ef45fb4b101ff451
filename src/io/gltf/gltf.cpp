#include "io/gltf/gltf.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "base/function_ref.h"
#include "codec/image/image.h"
#include "core/store/memory_guard.h"
#include "io/gltf/document.h"
#include "io/gltf/primitive.h"

namespace qeb {
namespace {

Mat4 local_matrix(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) return glm::make_mat4(node.matrix.data());
  glm::dmat4 matrix(1);
  if (node.translation.size() == 3) matrix = glm::translate(matrix, glm::make_vec3(node.translation.data()));
  if (const auto& turn = node.rotation; turn.size() == 4)
    matrix *= glm::mat4_cast(glm::dquat(turn[3], turn[0], turn[1], turn[2]));
  if (node.scale.size() == 3) matrix = glm::scale(matrix, glm::make_vec3(node.scale.data()));
  return matrix;
}

// Calls `visit(mesh, world matrix)` for every placed mesh of every scene, parents first. A node that is reached twice
// counts twice.
Status walk_scenes(const tinygltf::Model& model, FunctionRef<void(size_t, const Mat4&)> visit) {
  struct Level {
    std::optional<int> parent;
    std::span<const int> waiting;
    Mat4 world;
  };
  uint64_t visits_left = 1'000'000 + 1000 * model.nodes.size();
  std::vector<bool> on_path(model.nodes.size());
  for (const tinygltf::Scene& scene : model.scenes) {
    for (std::vector<Level> path{{std::nullopt, scene.nodes, Mat4(1)}}; !path.empty();) {
      Level& level = path.back();
      if (level.waiting.empty()) {
        if (level.parent) on_path[*level.parent] = false;
        path.pop_back();
        continue;
      }
      const int index = std::exchange(level.waiting, level.waiting.subspan(1)).front();
      const tinygltf::Node& node = at(model.nodes, index);
      if (on_path[index]) return fail("the nodes of this glTF form a cycle at node {}", index);
      if (visits_left-- == 0) return fail("the nodes of this glTF repeat each other too often");
      on_path[index] = true;
      path.push_back({index, node.children, level.world * local_matrix(node)});
      if (node.mesh >= 0) visit(node.mesh, path.back().world);
    }
  }
  return {};
}

using MeshPrimitives = std::vector<std::vector<GltfPrimitive>>;

// Asks for everything that the scenes place before any of it is read.
Status require_scene_memory(const tinygltf::Model& model, const MeshPrimitives& meshes) {
  std::vector<uint64_t> copies(meshes.size());
  QEB_TRY(walk_scenes(model, [&](size_t mesh, const Mat4&) { ++at(copies, mesh); }));
  uint64_t bytes = 0;
  uint64_t vertices = 0;
  for (size_t mesh = 0; mesh < meshes.size(); ++mesh) {
    for (const GltfPrimitive& primitive : meshes[mesh]) {
      bytes = saturating_add(bytes, saturating_mul(copies[mesh], primitive.bytes_needed()));
      vertices += copies[mesh] * primitive.positions.size();
    }
  }
  QEB_TRY(require_memory("this glTF", bytes, 1));
  if (vertices > kMaxU32) return fail("this glTF has more vertices than a mesh can hold");
  return {};
}

bool has_wide_channels(Bytes image) {
  constexpr size_t kPngBitDepthOffset = 24;
  return as_text(image).starts_with("\x89PNG") && at_or(image, kPngBitDepthOffset, 0) == 16;
}

// None for an image with more than eight bits to a channel.
Result<std::optional<MeshTexture>> decode_texture(Bytes image) {
  if (has_wide_channels(image)) return std::nullopt;
  const ImageSize size = QEB_TRY(probe_image(image));
  QEB_TRY(require_memory("this texture", uint64_t{size.width} * size.height, sizeof(Rgba8)));
  DecodedImage decoded = QEB_TRY(decode_image(image));
  return MeshTexture{std::move(decoded.pixels), decoded.width, decoded.height};
}

}  // namespace

Result<LoadedData> load_gltf(const fs::path& path) {
  const GltfDocument document = QEB_TRY(import_gltf(path));
  MeshPrimitives meshes;
  for (size_t i = 0; i < document.model.meshes.size(); ++i) meshes.push_back(open_primitives(document, i));
  QEB_TRY(require_scene_memory(document.model, meshes));

  MeshData mesh;
  GltfCloudParts parts;
  std::optional<size_t> image;
  QEB_TRY(walk_scenes(document.model, [&](size_t placed, const Mat4& world) {
    for (const GltfPrimitive& primitive : meshes[placed]) {
      if (primitive.mode == PrimitiveMode::Triangles) {
        append_gltf_triangles(primitive, world, mesh);
        if (!image) image = primitive.base_colour_image;
      } else {
        append_gltf_points(primitive, world, parts);
      }
    }
  }));
  if (mesh.indices.empty()) return assemble_gltf_cloud(std::move(parts));

  if (image) mesh.texture = QEB_TRY(context(decode_texture(at(document.images, *image)), "loading glTF {}", path));
  if (!mesh.texture) mesh.uvs = std::vector<Vec2>();
  mesh.set_bounds(bounds_of(mesh.positions));
  return mesh;
}

}  // namespace qeb
