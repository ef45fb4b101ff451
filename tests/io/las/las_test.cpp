#include "io/las/las.h"

#include "fixtures/laz_writer.h"
#include "io/loading.h"
#include "io/preview.h"

namespace qeb::test {
namespace {

using namespace fixtures;
using testing::ElementsAre;
using Las = Loading;

template <class T>
std::vector<uint8_t> patched(std::vector<uint8_t> file, size_t at, T value) {
  store_le(&file[at], value);
  return file;
}

TEST_F(Las, ColourDepthFollowsTheShareOfWideValues) {
  const struct {
    size_t count;
    uint16_t usual;
    uint16_t first;
    uint32_t expected;
  } kCases[] = {{1000, 200, 300, grey(1)}, {1001, 200, 300, grey(44)}, {10, 0, 0, grey(0x12)}};
  for (const auto& [count, usual, first, expected] : kCases) {
    std::vector<LasPoint> points(count, {.intensity = 0x1234, .rgb = glm::u16vec3(usual)});
    points[0].rgb = glm::u16vec3(first);
    EXPECT_EQ(cloud("las", write_las(points, 2)).points[0].color, expected) << count;
    EXPECT_EQ(cloud("laz", must(compress_las(write_las(points, 2), {64}))).points[0].color, expected) << count;
  }
}

TEST_F(Las, ClassesLoseTheirFlagsOnlyInTheOldFormats) {
  const std::vector<LasPoint> points = {{.intensity = 7, .class_byte = 0xE2}};
  EXPECT_THAT(column_of(cloud("las", write_las(points, 1)), "classification"), ElementsAre(2));
  EXPECT_THAT(column_of(cloud("las", write_las(points, 6)), "classification"), ElementsAre(226));
  EXPECT_THAT(column_of(cloud("las", write_las(points, 6)), "intensity"), ElementsAre(7));
}

TEST_F(Las, TheHeadersBoundsAreTrustedUnlessTheyAreNoNumbers) {
  const std::vector<LasPoint> points = {{{0, 0, 0}}, {{2, 4, 6}}};
  const PointCloud wide = cloud("las", patched(write_las(points, 0), kLasMaxXAt, 10.0));
  EXPECT_EQ(wide.origin, DVec3(5, 2, 3));
  EXPECT_EQ(wide.bounds_max, Vec3(5, 2, 3));
  EXPECT_THAT(world_positions(cloud("las", patched(write_las(points, 0), kLasMaxXAt, double{kNan}))),
              ElementsAre(DVec3(0), DVec3(2, 4, 6)));
}

TEST_F(Las, ACutFileGivesItsCompleteRecords) {
  auto file = write_las(survey(1000), 3);
  file.resize(file.size() - 35);
  EXPECT_EQ(cloud("las", file).points.size(), 998);
}

TEST_F(Las, TheSerialReaderTakesWhatTheFastOnesRefuse) {
  const std::vector<LasPoint> points = {{.position = {0, 0, 0}, .intensity = 17'000},
                                        {.position = {2, 0, 0}, .intensity = 40'000}};
  const PointCloud tiny = cloud("las", patched(write_las(points, 0, 2), kLasMaxXAt, 10.0));
  EXPECT_THAT(colors_of(tiny), ElementsAre(grey(70), grey(156)));
  EXPECT_EQ(tiny.bounds_max.x, -3);

  const auto las = write_las(survey(3000), 3);
  auto laz = must(compress_las(las, {1100}));
  const PointCloud expected = cloud("las", las);
  EXPECT_TRUE(cloud("laz", las).points == expected.points);
  EXPECT_TRUE(cloud("las", laz).points == expected.points);
  laz.resize(laz.size() - 12);
  EXPECT_TRUE(cloud("laz", laz).points == expected.points);
  laz[laz.size() / 2] ^= 0x55;
  EXPECT_EQ(error("laz", laz), "reading LAS point: the compressed points are damaged or cut short");
}

TEST_F(Las, TheSerialReaderLeavesTheIndexItsShareOfTheBar) {
  const auto las = write_las(survey(3000), 3);
  auto laz = must(compress_las(las, {1100}));
  laz.resize(laz.size() - 12);
  // Decoding is a third of the load of an uncompressed file, and half of that of a compressed one.
  const std::tuple<std::string_view, std::vector<uint8_t>, float> kCases[] = {
      {"laz", las, 1.0f / 3}, {"las", laz, 0.5f}, {"laz", laz, 0.5f}};
  for (const auto& [extension, file, share] : kCases) {
    Progress progress;
    must(load_file(write(extension, file), progress));
    EXPECT_FLOAT_EQ(progress.fraction(), share) << extension;
  }
}

TEST_F(Las, AHighlyCompressibleFileLosesNoPoints) {
  const auto laz = must(compress_las(write_las(std::vector<LasPoint>(100'000), 0)));
  ASSERT_LT(8 * laz.size(), 100'000);
  EXPECT_EQ(cloud("laz", laz).points.size(), 100'000);
}

TEST_F(Las, RefusalsNameTheirReason) {
  const auto las = write_las(survey(5), 3);
  const auto laz = must(compress_las(las));
  const struct {
    decltype(&read_las_fast) reader;
    std::vector<uint8_t> file;
    std::string_view message;
  } kCases[] = {
      {read_las_fast, write_las(survey(1), 0, 2), "not a LAS file (bad signature)"},
      {read_las_fast, patched<uint16_t>(las, kLasRecordLengthAt, 17), "implausible LAS point record length 17"},
      {read_las_fast, laz, "compressed (LAZ) or unsupported point format 3 — fast path is uncompressed LAS only"},
      {read_las_fast, patched(las, kLasDataOffsetAt, 9999), "LAS point offset beyond end of file"},
      {read_las_fast, write_las({}, 0), "LAS holds no complete point records"},
      {read_laz_parallel, las, "no LASzip VLR — file is not LAZ-compressed"},
      {read_laz_parallel, patched<uint16_t>(laz, 375 + 54, 4), "parsing LASzip VLR: unknown compressor 4"},
      {read_laz_parallel, must(compress_las(write_las({}, 0))), "LAZ header reports 0 points"},
      {read_laz_parallel, patched<uint16_t>(laz, kLasRecordLengthAt, 30),
       "initialising parallel LAZ decompressor: the LASzip items take 34 bytes, but a record has 30"},
      {read_laz_parallel, patched(laz, kLasDataOffsetAt, 9999),
       "initialising parallel LAZ decompressor: LAS point offset beyond end of file"},
  };
  for (const auto& [reader, file, message] : kCases) {
    Progress progress;
    EXPECT_EQ(error_of(reader(write("las", file), std::nullopt, progress)), message);
  }
  EXPECT_EQ(error("las", write_las({}, 0)), "LAS/LAZ contained no points");
  EXPECT_EQ(error("las", "text"), "opening LAS/LAZ: not a LAS file (bad signature)");
}

TEST_F(Las, APreviewTakesEverySoManythRecord) {
  const auto file = write_las(survey(1000), 3);
  const PointCloud whole = cloud("las", file);
  Progress progress;
  EXPECT_FALSE(load_preview(write("LAS", file), 1000, progress));
  EXPECT_FALSE(load_preview(write("txt", file), 10, progress));
  const PointCloud preview = load_preview(write("LAS", file), 300, progress).value();
  ASSERT_EQ(preview.points.size(), 334);
  EXPECT_EQ(preview.points[333], whole.points[999]);
  EXPECT_EQ(preview.origin, whole.origin);
}

TEST_F(Las, ALazPreviewDecodesOnlyTheChunksItUses) {
  auto file = must(compress_las(write_las(survey(1000), 3), {100}));
  const PointCloud whole = cloud("laz", file);
  std::fill_n(file.begin() + file.size() * 55 / 100, 300, 0xFF);  // In the sixth of ten chunks.
  ASSERT_FALSE(load("laz", file));

  Progress progress;
  const PointCloud preview = load_preview(write("laz", file), 300, progress).value();
  ASSERT_EQ(preview.points.size(), 400);
  for (size_t i = 0; i < 400; ++i) ASSERT_EQ(preview.points[i], whole.points[i / 100 * 300 + i % 100]);
}

}  // namespace
}  // namespace qeb::test
