#include "io/splats.h"

#include <zlib.h>

#include "base/text.h"
#include "io/loading.h"

namespace qeb::test {
namespace {

using testing::EndsWith;

class Splats : public Loading {
 protected:
  SplatSet splats(std::string_view extension, const std::string& contents) {
    return std::get<SplatSet>(must(load(extension, contents)));
  }

  std::string gzip(std::string_view contents) {
    const fs::path path = folder_ / "packed";
    const gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, contents.data(), contents.size());
    gzclose(file);
    return std::string(must(os::MappedFile::open(path)).text());
  }
};

std::string ply_header(std::string_view format, uint64_t count, std::string_view names) {
  std::string header = fmt::format("ply\nformat {} 1.0\nelement vertex {}\n", format, count);
  for (const auto name : split_whitespace(names)) header += fmt::format("property float {}\n", name);
  return header + "end_header\n";
}
constexpr std::string_view kShuffledNames =
    "rot_0 rot_1 rot_2 rot_3 opacity x y z scale_0 scale_1 scale_2 f_dc_0 f_dc_1 f_dc_2";

std::string spz_header(uint32_t version, uint32_t count, uint8_t degree = 0) {
  return with_bytes("NGSP", version, count, degree, uint8_t{12}, uint16_t{0});
}

TEST_F(Splats, PlyPropertiesAreFoundByNameAndTurnedToZUp) {
  const std::string binary =
      with_bytes(ply_header("binary_little_endian", 2, kShuffledNames), Vec4(0), 0.0f, Vec3(0), Vec3(0), Vec3(0),
                 Vec4(0, 0, 0, 3), kInfinity, Vec3(2, 4, 6), Vec3(0, 1, -1), Vec3(9, -9, 0));
  const std::string text =
      ply_header("ascii", 2, kShuffledNames) + "0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 3 inf 2 4 6 0 1 -1 9 -9 0\n";
  for (const std::string& file : {binary, text}) {
    const SplatSet set = splats("ply", file);
    ASSERT_EQ(set.count, 2);
    EXPECT_EQ(set.origin, DVec3(1, -3, 2));
    EXPECT_EQ(set.positions[1], Vec3(1, -3, 2));
    EXPECT_EQ(set.bounds_min, Vec3(-1, -3, -2));
    EXPECT_EQ(set.rotations[0], Vec4(0.70710677f, 0, 0, 0.70710677f));
    EXPECT_EQ(set.rotations[1], Vec4(0, -0.70710677f, 0.70710677f, 0));
    EXPECT_EQ(set.opacities, (std::vector{127 / 255.0f, 1.0f}));
    EXPECT_EQ(set.colors[1], Vec3(1, 0, 127 / 255.0f));
    EXPECT_FLOAT_EQ(set.scales[1].y, std::exp(1.0f));
  }
}

TEST_F(Splats, SpzVersionsDecodeAlike) {
  using namespace std::string_literals;
  const std::string fixed = "\x00\x18\x00\x00\xFC\xFF\x00\x00\x00"s, appearance = "\x80\x00\x80\xC0\x00\xA0\x70"s;
  const Vec4 three_bytes(0.003922, 0.498039, -0.498039, 0.709858);
  const std::pair<std::string, Vec4> kCases[] = {
      {spz_header(1, 1) + "\x00\x3E\x00\xB4\x00\x00"s + appearance + "\x80\xBF\x40", three_bytes},
      {spz_header(2, 1, 1) + fixed + appearance + "\x80\xBF\x40" + "123456789", three_bytes},
      {spz_header(3, 1) + fixed + appearance + "\x2C\x21\x4B\x46", {0.138377, 0.855526, -0.276754, 0.415131}},
  };
  for (const auto& [contents, q] : kCases) {
    const std::string file = gzip(contents);
    const SplatSet set = splats("spz", file);
    EXPECT_EQ(set.origin, DVec3(1.5, 0, -0.25));
    EXPECT_EQ(set.opacities.at(0), 128 / 255.0f);
    EXPECT_EQ(set.colors[0], Vec3(0, 128, 248) / 255.0f);
    EXPECT_FLOAT_EQ(set.scales[0].z, std::exp(-3.0f));
    EXPECT_LT(glm::distance(set.rotations[0] * std::sqrt(2.0f), Vec4(q.x + q.w, q.y - q.z, q.y + q.z, q.w - q.x)),
              1e-5);
    for (size_t length = 0; length < file.size(); ++length) EXPECT_FALSE(load("spz", file.substr(0, length))) << length;
    EXPECT_THAT(error("spz", gzip(contents.substr(0, contents.size() - 1))), EndsWith("the SPZ data is cut short"));
  }
}

TEST_F(Splats, RefusalsNameTheirReason) {
  EXPECT_EQ(error("spz", gzip("ABCD567890123456")),
            fmt::format("reading splats from {}: Invalid SPZ magic number: 44434241, expected 5053474E",
                        folder_ / "scan.spz"));
  EXPECT_THAT(error("spz", spz_header(4, 1)), EndsWith("Unsupported SPZ version: 4, expected one of 1..=3"));
  EXPECT_THAT(error("spz", gzip(spz_header(2, kMaxU32))), EndsWith("the SPZ data is cut short"));
  EXPECT_THAT(error("ply", ply_header("ascii", 1, "x y z scale_0")),
              EndsWith("Gaussian element property invalid or missing in PLY"));
  EXPECT_THAT(error("ply", ply_header("binary_little_endian", UINT64_MAX, kShuffledNames)),
              EndsWith("PLY data truncated"));
  Progress progress;
  EXPECT_EQ(error_of(read_splats("a.las", FileKind::Las, progress)), "not a gaussian-splat file: Las");
}

}  // namespace
}  // namespace qeb::test
