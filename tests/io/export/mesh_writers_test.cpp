#include <gmock/gmock.h>

#include "base/json.h"
#include "codec/image/image.h"
#include "io/export/glb_writer.h"
#include "io/export/usda_writer.h"
#include "os/file.h"
#include "os/process.h"
#include "support/support.h"

namespace qeb::test {
namespace {

using testing::HasSubstr;

MeshData triangle(bool textured) {
  MeshData mesh{.positions = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}},
                .normals = {3, Vec3(0, 0, 1)},
                .colors = {3, Rgba8(255)},
                .indices = {0, 1, 2},
                .texture = MeshTexture{{1, 2, 3, 4, 5, 6, 7, 8}, 2, 1}};
  if (textured) mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
  mesh.origin = {500'000.3, 5'000'000.2, 0};
  return mesh;
}

TEST(GlbWriter, HoldsTheExactOriginAndATextureOnlyWithCoordinates) {
  const TempDir folder;
  for (const bool textured : {false, true}) {
    must(export_glb_mesh(folder / "a.glb", triangle(textured)));
    const std::string file = must(os::read_file(folder / "a.glb"));
    const Bytes bytes = bytes_of(file);
    const auto json_length = load_le<uint32_t>(&bytes[12]);
    EXPECT_EQ(load_le<uint32_t>(&bytes[8]), file.size());
    EXPECT_EQ((json_length | file.size()) % 4, 0u);

    const Json json = must(parse_json(file.substr(20, json_length)));
    EXPECT_EQ(json["nodes"][0]["translation"].dump(), "[500000.3,5000000.2,0.0]");
    EXPECT_EQ(json["accessors"][0]["max"].dump(), "[2.0,1.0,0.0]");
    EXPECT_EQ(json["meshes"][0]["primitives"][0]["indices"], textured ? 4 : 3);
    ASSERT_EQ(json.contains("images"), textured);
    if (!textured) continue;
    const Json& view = json["bufferViews"][5];
    const Bytes png =
        bytes.subspan(28 + json_length + view["byteOffset"].get<size_t>(), view["byteLength"].get<size_t>());
    EXPECT_EQ(must(decode_image(png)).pixels, triangle(true).texture->rgba);
  }
}

TEST(GlbWriter, AssimpReadsEveryLevelOfAChain) {
  if (!os::run_silently({"assimp", {"version"}})) GTEST_SKIP() << "assimp is not installed";
  const TempDir folder;
  const auto levels = must(export_glb_lod_chain(folder / "tree.glb", std::array{triangle(true), triangle(false)}));
  EXPECT_THAT(folder.names(), testing::ElementsAre("tree_LOD0.glb", "tree_LOD1.glb"));
  for (const WrittenLevel& level : levels) {
    auto assimp = os::ChildProcess::start({"assimp", {"info", level.path}});
    EXPECT_EQ(must(std::move(*assimp).finish()).code, 0) << level.path;
  }
}

TEST(GlbWriter, SaysWhatWentWrong) {
  const TempDir folder;
  MeshData mesh = triangle(true);
  mesh.texture->width = 3;
  EXPECT_EQ(error_of(export_glb_mesh(folder / "a.glb", mesh)), "texture buffer is 8 bytes, expected 3x1x4");
  EXPECT_EQ(error_of(export_glb_lod_chain(folder / "a.glb", std::array{triangle(false), MeshData()})),
            fmt::format("writing level 1 to {}: empty mesh", folder / "a_LOD1.glb"));
  EXPECT_THAT(error_of(export_glb_mesh("/dev/full", triangle(false))), HasSubstr("No space left"));
}

TEST(UsdaWriter, AMeshHasFacesAndOnlyCompleteAttributes) {
  const TempDir folder;
  MeshData mesh = triangle(false);
  mesh.colors.pop_back();
  must(write_usda_mesh(folder / "a.usda", mesh, UsdUpAxis::Z));
  const std::string stage = must(os::read_file(folder / "a.usda"));
  EXPECT_THAT(stage,
              HasSubstr("faceVertexCounts = [3]\n        int[] faceVertexIndices = [0, 1, 2]\n        normal3f[]"));
  EXPECT_THAT(stage, HasSubstr("1.000000)] (interpolation = \"vertex\")\n        uniform token subdivisionScheme"));
}

}  // namespace
}  // namespace qeb::test
