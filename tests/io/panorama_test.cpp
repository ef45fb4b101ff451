#include "io/panorama.h"

#include "os/file.h"
#include "os/memory.h"
#include "support/support.h"

namespace qeb::test {
namespace {

TEST(PanoramaSet, IsFoundOneLevelDownAndPrefersRegisteredPoses) {
  const TempDir folder;
  for (const char* name : {"a/deep", "b", "c"}) must(os::create_directories(folder / name));
  folder.write("a/deep/pano-poses.csv", "");
  EXPECT_EQ(error_of(read_pano_set(folder.path())),
            fmt::format("no pano-poses*.csv in {} or just inside it", folder.path()));

  for (const char* name : {"c/pano-poses.csv", "b/pano-poses-2.csv", "b/PANO-POSES-1.CSV"})
    folder.write(name, "# none\n");
  EXPECT_EQ(error_of(read_pano_set(folder.path())),
            fmt::format("{} contained no usable pose rows", folder / "b/PANO-POSES-1.CSV"));
  const fs::path registered = folder.write("b/pano-poses-registered.csv", "");
  EXPECT_EQ(find_pano_poses_csv(folder / "b"), registered);
}

TEST(PanoramaSet, TellsTheOrderOfTheQuaternionFromAllRows) {
  const TempDir folder;
  for (const char* quaternion : {"1.2;0;0;1.6", "0;0;1.6;1.2"}) {
    folder.write("pano-poses.csv",
                 fmt::format("id;file;t;x;y;z;a;b;c;d\r\n0; img/P001.JPG ;t;4000000.125;2;3;{};more\r\n"
                             "1;short;t;1;2;3;1;0;0\n2;zero;t;1;2;3;0;0;0;0\n",
                             quaternion));
    const PanoSet poses = must(read_pano_set(folder.path()));
    ASSERT_EQ(poses.size(), 1);
    EXPECT_EQ(poses[0].image_path, folder / "img/P001.JPG");
    EXPECT_EQ(poses[0].name, "P001");
    EXPECT_EQ(poses[0].position, DVec3(4'000'000.125, 2, 3));
    EXPECT_EQ(poses[0].rotation, Vec4(0, 0, 0.8f, 0.6f));
  }
}

TEST(PanoramaSet, AnImageIsRefusedByItsHeaderBeforeItIsDecoded) {
  const TempDir folder;
  const auto png = must(encode_png(std::vector<uint8_t>(200 * 100 * 4), 200, 100));
  EXPECT_EQ(must(decode_panorama(folder.write("whole.png", png))).width, 200);
  const fs::path cut = folder.write("cut.png", Bytes(png).first(png.size() / 2));
  EXPECT_EQ(decode_panorama(cut).error().message(), fmt::format("decoding panorama {}", cut));

  const os::ScopedAvailableMemory memory(200'000);
  EXPECT_TRUE(error_of(decode_panorama(cut)).starts_with("Not enough memory for a 200x100 panorama"));
  EXPECT_EQ(error_of(ensure_image_fits(kMaxU32, kMaxU32)), "image dimensions overflow");
}

}  // namespace
}  // namespace qeb::test
