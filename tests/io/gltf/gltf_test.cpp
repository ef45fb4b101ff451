#include "io/gltf/gltf.h"

#include <gmock/gmock.h>

#include "base/json.h"
#include "base/log.h"
#include "codec/image/image.h"
#include "support/support.h"

namespace qeb {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::string base64(Bytes bytes) {
  constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t bit = 0; bit < 8 * bytes.size(); bit += 6)
    text += kDigits[(bytes[bit / 8] << 8 | at_or(bytes, bit / 8 + 1, 0)) >> (10 - bit % 8) & 63];
  return text + std::string(-text.size() % 4, '=');
}

// A textured square under two nodes. Its vertices interleave positions, 16-bit colours and 8-bit texture coordinates;
// a sparse part lifts the last corner; the indices end in an invalid triple and an incomplete one.
class Gltf : public testing::Test {
 protected:
  Gltf() {
    for (const Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)}) {
      buffer.write(Vec3(corner, 0));
      buffer.write(std::array<uint16_t, 4>{65535, 32768, 0, 0});
      buffer.write(Rgba8(corner * 255.0f, 0, 0));
    }
    buffer.write(std::array<uint8_t, 12>{0, 1, 2, 0, 1, 4, 2, 1, 3, 0, 1, 3});
    buffer.write(Vec3(1, 1, 1));
    buffer.write_bytes(test::must(encode_png(std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}, 2, 1)));
    document["bufferViews"][2]["byteLength"] = buffer.size() - 120;
    buffer.pad_to(4);
    document["buffers"][0]["byteLength"] = buffer.size();
  }

  std::string glb() const {
    ByteWriter text;
    text.write_text(document.dump());
    text.pad_to(4, ' ');
    ByteWriter file;
    file.write(std::array<uint32_t, 5>{0x46546C67, 2, uint32_t(28 + text.size() + buffer.size()), uint32_t(text.size()),
                                       0x4E4F534A});
    file.write_bytes(text.bytes());
    file.write(std::array<uint32_t, 2>{uint32_t(buffer.size()), 0x004E4942});
    file.write_bytes(buffer.bytes());
    return std::string(as_text(file.bytes()));
  }

  Result<LoadedData> load(std::string_view contents) const { return load_gltf(folder.write("model.gltf", contents)); }

  // The GLB with the values at some JSON pointers replaced.
  Result<LoadedData> load_changed(std::string_view changes) {
    const Json original = document;
    const Json replacements = Json::parse(changes);
    for (const auto& [pointer, value] : replacements.items()) document[Json::json_pointer(pointer)] = value;
    const std::string file = glb();
    document = original;
    return load(file);
  }

  MeshData mesh_with(std::string_view changes) { return std::get<MeshData>(test::must(load_changed(changes))); }

  test::TempDir folder;
  ByteWriter buffer;
  Json document = Json::parse(R"({
    "asset": {"version": "2.0"},
    "scenes": [{"nodes": [0]}],
    "nodes": [{"scale": [2, 2, 2], "children": [1]}, {"translation": [10, 0, 0], "rotation": [0, 0, 1, 0], "mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "COLOR_0": 1, "TEXCOORD_1": 2}, "indices": 3, "material": 0}]}],
    "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.5, 0.5, 1],
                                            "baseColorTexture": {"index": 0, "texCoord": 1}}}],
    "textures": [{"source": 0}],
    "images": [{"bufferView": 2}],
    "accessors": [
      {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "sparse": {"count": 1,
       "indices": {"bufferView": 1, "byteOffset": 11, "componentType": 5121}, "values": {"bufferView": 1, "byteOffset": 12}}},
      {"bufferView": 0, "byteOffset": 12, "componentType": 5123, "normalized": true, "count": 3, "type": "VEC3"},
      {"bufferView": 0, "byteOffset": 20, "componentType": 5121, "normalized": true, "count": 4, "type": "VEC2"},
      {"bufferView": 1, "componentType": 5121, "count": 11, "type": "SCALAR"}],
    "bufferViews": [{"buffer": 0, "byteLength": 96, "byteStride": 24}, {"buffer": 0, "byteOffset": 96, "byteLength": 24},
                    {"buffer": 0, "byteOffset": 120}]})");
};

TEST_F(Gltf, EveryPackagingGivesTheSameMesh) {
  folder.write("the data.bin", buffer.bytes());
  std::vector<std::string> files{glb()};
  for (const std::string& uri :
       {"data:application/octet-stream;base64," + base64(buffer.bytes()), std::string("the%20data.bin")}) {
    document["buffers"][0]["uri"] = uri;
    files.push_back(document.dump());
  }
  for (const std::string& file : files) {
    const auto mesh = std::get<MeshData>(test::must(load(file)));
    const Rgba8 orange(255, 128, 0, 255);
    EXPECT_THAT(mesh.positions, ElementsAre(Vec3(20, 0, 0), Vec3(18, 0, 0), Vec3(20, -2, 0), Vec3(18, -2, 2)));
    EXPECT_THAT(mesh.indices, ElementsAre(0, 1, 2, 2, 1, 3));
    EXPECT_THAT(mesh.colors, ElementsAre(orange, orange, orange, Rgba8(200, 200, 205, 255)));
    EXPECT_THAT(mesh.uvs, ElementsAre(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)));
    EXPECT_THAT(mesh.texture.value().rgba, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_LT(glm::distance(mesh.normals[3], glm::normalize(Vec3(1))), 1e-6);
    EXPECT_EQ(mesh.bounds_min, Vec3(18, -2, 0));
  }
}

TEST_F(Gltf, WhatCannotBeReadFallsBack) {
  EXPECT_EQ(mesh_with(R"({"/accessors/1/count": 5})").colors[0], Rgba8(127, 127, 127, 255));
  EXPECT_THAT(mesh_with(R"({"/accessors/3/byteOffset": 18446744073709551615})").indices, ElementsAre(0, 1, 2));
  EXPECT_EQ(mesh_with(R"({"/meshes/0/primitives/0/attributes/NORMAL": 1})").normals[0], Vec3(0, 0, 1));
  EXPECT_TRUE(mesh_with(R"({"/materials/0": {}})").uvs.empty());
  EXPECT_THAT(mesh_with(R"({"/scenes/1": {"nodes": [1]}})").indices, ElementsAre(0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7));
}

TEST_F(Gltf, PyramidsOfLinesBecomeCameras) {
  const size_t offset = buffer.size();
  for (const Vec3 apex : {Vec3(0, 0, 0), Vec3(0.5f, 0, 100)}) {
    for (const Vec2 corner : {Vec2(-2, -1.5f), Vec2(2, 1.5f), Vec2(2, -1.5f), Vec2(-2, 1.5f)})
      buffer.write(std::array{apex, Vec3(corner, apex.z + 5)});
  }
  document["buffers"][0]["byteLength"] = buffer.size();
  document["bufferViews"][0] = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", buffer.size() - offset}};
  const auto cloud_of_mode = [&](int mode) {
    log::configure("qeb_io=info");
    testing::internal::CaptureStderr();
    auto loaded = test::must(load_changed(fmt::format(R"({{
      "/nodes/0": {{"mesh": 0}}, "/meshes/0/primitives/0": {{"attributes": {{"POSITION": 0}}, "mode": {}}},
      "/accessors/0": {{"bufferView": 0, "componentType": 5126, "count": 16, "type": "VEC3"}}}})",
                                                      mode)));
    const std::string logged = testing::internal::GetCapturedStderr();
    log::configure_from_environment();
    return std::pair(std::get<PointCloud>(std::move(loaded)), logged);
  };
  const auto [cloud, logged] = cloud_of_mode(1);
  EXPECT_THAT(logged,
              HasSubstr("glTF point cloud: 8 points (8 of them from line geometry, typically camera frustums)"));
  EXPECT_EQ(cloud_of_mode(0).second, "") << "points of point primitives are not worth a line";

  EXPECT_EQ(cloud.points.size(), 8u) << "the lopsided pyramid stays as points";
  EXPECT_EQ(cloud.bounds_min.z, 0);
  ASSERT_EQ(cloud.cameras.size(), 1u);
  const SourceCamera& camera = cloud.cameras[0];
  EXPECT_EQ(std::tuple(camera.axis_long, camera.axis_short, camera.axis_view),
            std::tuple(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)));
  EXPECT_FLOAT_EQ(camera.fov, 2 * std::atan(0.3f));
  EXPECT_FLOAT_EQ(camera.aspect, 4.0f / 3);
}

TEST_F(Gltf, BrokenDocumentsSayWhy) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"/nodes/1/mesh": 3})", "this glTF references mesh 3, but the file contains 1"},
      {R"({"/nodes/1/children": [-1]})", "references node -1"},
      {R"({"/meshes/0/primitives/0/material": 4294967296})", "references material 4294967296"},
      {R"({"/accessors/0/sparse/values/bufferView": 3})", "references buffer view 3"},
      {R"({"/nodes/1/children": [0]})", "form a cycle"},
      {R"({"/meshes/0/primitives/0/mode": 5})", "no geometry to show"},
      {R"({"/nodes/0/scale/0": 1e300})", "no geometry to show"},
      {R"({"/accessors/0/count": 2305843009213693953})", "no geometry to show"},
      {R"({"/accessors/0/sparse/count": -1})", "no geometry to show"},
      {R"({"/accessors/0/sparse/values/byteOffset": 13})", "no geometry to show"},
      {R"({"/bufferViews/0/byteOffset": 18446744073709551600})", "no geometry to show"},
      {R"({"/accessors/0/bufferView": null, "/accessors/0/count": 1000000000000000})", "memory"},
      {R"({"/bufferViews/2/byteLength": 100000})", "images[0].bufferView: Index out of bounds"},
      {R"({"/images/0/bufferView": 0})", "unsupported image encoding"},
      {R"({"/buffers/0/byteLength": 100000})", "buffer 0: expected 100000 bytes"},
      {R"({"/extensionsRequired": ["KHR_draco_mesh_compression"]})", "Unsupported extension"},
      {R"({"/buffers/0/uri": "https://example.org/a.bin"})", "unsupported URI scheme"},
      {R"({"/buffers/0/uri": "%2Fdev/zero"})", "unsupported URI scheme"},
      {R"({"/buffers/0/uri": "data:;base64,@"})", "invalid base64"},
      {R"({"/images/0": {"uri": "."}})", "not a regular file"},
  };
  for (const auto& [changes, message] : cases)
    EXPECT_THAT(test::error_of(load_changed(changes)), HasSubstr(message)) << changes;
}

TEST_F(Gltf, BrokenContainersSayWhy) {
  using namespace std::string_literals;
  const std::string whole = glb();
  const std::pair<std::string, std::string_view> cases[] = {
      {whole.substr(0, 11), "this GLB is 11 bytes long, too short to hold even its 12-byte header"},
      {"glTF\2\0\0\0\10\0\0\0"s, "declares a total length of 8 bytes"},
      {whole.substr(0, whole.size() - 1), "is not a readable GLB: could not completely read"},
      {std::string(whole).replace(12, 4, "\xFF\xFF\xFF\xFF"), "JSON chunk length exceeds"},
      {document.dump(), "missing binary portion"},
      {"{\n ]", "at line 2 column 2"},
      {R"({"scene": 1E999})", "is not readable glTF JSON"},
      {R"({"extras": )" + std::string(50'000, '[') + std::string(50'000, ']') + "}", "nested too deeply"},
  };
  for (const auto& [file, message] : cases) EXPECT_THAT(test::error_of(load(file)), HasSubstr(message));
}

TEST_F(Gltf, LongChainsLoadAndDoublingChainsDoNot) {
  const auto chain = [&](int length, size_t repeats) {
    document["nodes"] = Json::array();
    for (int node = 1; node < length; ++node) document["nodes"].push_back({{"children", std::vector(repeats, node)}});
    document["nodes"].push_back({{"mesh", 0}});
    return test::error_of(load(glb()));
  };
  EXPECT_EQ(chain(30'000, 1), "(succeeded)");
  EXPECT_THAT(chain(64, 2), HasSubstr("repeat each other"));
}

}  // namespace
}  // namespace qeb
