#include "io/export/glb_writer.h"

#include "base/json.h"
#include "base/text.h"
#include "codec/image/image.h"
#include "io/export/output.h"

namespace qeb {
namespace {

// Without an order of their own, keys come out sorted.
using Document = nlohmann::json;

enum ComponentType { kUnsignedByte = 5121, kUnsignedInt = 5125, kFloat = 5126 };
enum BufferTarget { kVertexData = 34962, kIndexData = 34963 };
enum Sampling { kLinear = 9729, kLinearMipmapLinear = 9987, kRepeat = 10497 };

constexpr uint32_t kGltfVersion = 2;
constexpr uint64_t kChunkAlignment = 4;
constexpr uint64_t kFramingBytes = 28;  // The header of the file and those of its two chunks.

uint64_t padded(uint64_t length) { return div_ceil(length, kChunkAlignment) * kChunkAlignment; }

Document triple(DVec3 v) { return {v.x, v.y, v.z}; }

// The JSON document and the pieces of the binary buffer, which it only refers to.
struct Asset {
  Document document;
  std::vector<Bytes> buffer_parts;
  uint64_t buffer_length = 0;

  // These return the index of what they add.
  size_t add_view(Bytes bytes) {
    document["bufferViews"].push_back({{"buffer", 0}, {"byteLength", bytes.size()}, {"byteOffset", buffer_length}});
    buffer_parts.push_back(bytes);
    buffer_length += padded(bytes.size());
    return buffer_parts.size() - 1;
  }

  template <class T>
  size_t add_accessor(const std::vector<T>& values, ComponentType component, std::string_view type,
                      BufferTarget target = kVertexData) {
    const size_t view = add_view(bytes_of(values));
    document["bufferViews"][view]["target"] = target;
    Document& accessors = document["accessors"];
    accessors.push_back({{"bufferView", view}, {"componentType", component}, {"count", values.size()}, {"type", type}});
    return accessors.size() - 1;
  }

  Document& last_accessor() { return document["accessors"].back(); }
};

Document add_primitive(Asset& asset, const MeshData& mesh, bool textured) {
  const Bounds bounds = bounds_of(mesh.positions);
  Document attributes;
  attributes["POSITION"] = asset.add_accessor(mesh.positions, kFloat, "VEC3");
  asset.last_accessor().update({{"min", triple(bounds.min)}, {"max", triple(bounds.max)}});
  attributes["NORMAL"] = asset.add_accessor(mesh.normals, kFloat, "VEC3");
  attributes["COLOR_0"] = asset.add_accessor(mesh.colors, kUnsignedByte, "VEC4");
  asset.last_accessor()["normalized"] = true;
  if (textured) attributes["TEXCOORD_0"] = asset.add_accessor(mesh.uvs, kFloat, "VEC2");
  const size_t indices = asset.add_accessor(mesh.indices, kUnsignedInt, "SCALAR", kIndexData);
  return {{"attributes", attributes}, {"indices", indices}, {"material", 0}};
}

void add_material(Asset& asset, Bytes png) {
  Document& document = asset.document;
  Document surface{{"baseColorFactor", {1.0, 1.0, 1.0, 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", 1.0}};
  if (!png.empty()) {
    const size_t view = asset.add_view(png);
    document["images"][0] = {{"bufferView", view}, {"mimeType", "image/png"}};
    document["samplers"][0] = {
        {"magFilter", kLinear}, {"minFilter", kLinearMipmapLinear}, {"wrapS", kRepeat}, {"wrapT", kRepeat}};
    document["textures"][0] = {{"sampler", 0}, {"source", 0}};
    surface["baseColorTexture"] = {{"index", 0}, {"texCoord", 0}};
  }
  document["materials"][0] = {{"doubleSided", true}, {"pbrMetallicRoughness", surface}};
}

Asset describe(const MeshData& mesh, Bytes png) {
  Asset asset;
  Document& document = asset.document;
  const Document primitive = add_primitive(asset, mesh, !png.empty());
  add_material(asset, png);
  document["asset"] = {{"generator", "QEB"}, {"version", "2.0"}};
  document["buffers"][0]["byteLength"] = asset.buffer_length;
  document["meshes"][0]["primitives"][0] = primitive;
  document["nodes"][0] = {{"mesh", 0}, {"translation", triple(mesh.origin)}};
  document["scene"] = 0;
  document["scenes"][0]["nodes"][0] = 0;
  return asset;
}

// Empty for a mesh without a usable texture.
Result<std::vector<uint8_t>> texture_as_png(const MeshData& mesh) {
  if (!mesh.texture || mesh.uvs.size() != mesh.positions.size()) return {};
  const auto& [rgba, width, height] = *mesh.texture;
  if (rgba.size() != saturating_mul(uint64_t{width} * height, sizeof(Rgba8))) {
    return fail("texture buffer is {} bytes, expected {}x{}x4", rgba.size(), width, height);
  }
  return context(encode_png(rgba, width, height), "encoding the base-colour texture as PNG");
}

void write_padded(os::FileWriter& file, Bytes bytes, char fill) {
  file.write_bytes(bytes);
  file.write_text(std::string(padded(bytes.size()) - bytes.size(), fill));
}

}  // namespace

Status export_glb_mesh(const fs::path& path, const MeshData& mesh) {
  if (mesh.positions.empty() || mesh.indices.empty()) return fail("empty mesh");
  const std::vector<uint8_t> png = QEB_TRY(texture_as_png(mesh));
  const Asset asset = describe(mesh, png);
  const std::string json = asset.document.dump();
  const uint64_t file_length = kFramingBytes + padded(json.size()) + asset.buffer_length;
  if (file_length > kMaxU32) return fail("the mesh needs {} bytes, and a GLB file must stay below 4 GiB", file_length);

  return write_directly(path, [&](os::FileWriter& file) {
    file.write_text("glTF");
    file.write(kGltfVersion);
    file.write<uint32_t>(file_length);
    file.write<uint32_t>(padded(json.size()));
    file.write_text("JSON");
    write_padded(file, bytes_of(json), ' ');
    file.write<uint32_t>(asset.buffer_length);
    write_padded(file, bytes_of(std::string_view("BIN")), '\0');
    for (const Bytes part : asset.buffer_parts) write_padded(file, part, '\0');
  });
}

Result<std::vector<WrittenLevel>> export_glb_lod_chain(const fs::path& path, std::span<const MeshData> levels) {
  if (levels.empty()) return fail("the level-of-detail chain is empty");
  const std::string base_name = path.has_stem() ? to_valid_utf8(path.stem().native()) : "mesh";
  std::vector<WrittenLevel> written;
  for (size_t level = 0; level < levels.size(); ++level) {
    const fs::path file = path.parent_path() / fmt::format("{}_LOD{}.glb", base_name, level);
    QEB_TRY(context(export_glb_mesh(file, levels[level]), "writing level {} to {}", level, file));
    written.push_back({file, levels[level].triangle_count()});
  }
  return written;
}

}  // namespace qeb
