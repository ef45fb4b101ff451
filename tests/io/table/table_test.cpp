#include "base/log.h"
#include "base/text.h"
#include "io/loading.h"
#include "io/table/rows.h"

namespace qeb::test {
namespace {

using testing::ElementsAre;
using Table = Loading;

TEST_F(Table, ARowIsAllNumbersOrNothing) {
  const std::pair<std::string_view, std::vector<double>> kCases[] = {
      {"1,2,,3", {1, 2, 3}},  {" 1;2;3 ", {1, 2, 3}}, {"1\t2 \r\r", {1, 2}}, {"1e3 -2.5 +4", {1000, -2.5, 4}},
      {"1e999", {kInfinity}}, {"1 2 x", {}},          {"1 2x 3", {}},        {"", {}}};
  std::vector<double> values;
  for (const auto& [line, expected] : kCases) {
    parse_numeric_row(line, values);
    EXPECT_EQ(values, expected) << line;
  }
}

TEST_F(Table, ColumnsAreGuessedFromTheFirstRows) {
  const struct {
    std::string_view extras;
    uint32_t color;
    std::vector<float> intensity;
  } kCases[] = {
      {"", grey(180), {}},
      {"7", grey(180), {7}},
      {"7 8", grey(180), {}},
      {"7 8 9", pack_color(7, 8, 9), {}},
      {"0 0 1", grey(180), {}},
      {"7 8 300", grey(180), {}},
      {"-5 7 8 9", pack_color(7, 8, 9), {-5}},
      {"7 8 9 0.5", pack_color(7, 8, 9), {}},
      {"7 0.1 0.2 0.3", grey(180), {7}},
  };
  for (const auto& [extras, color, intensity] : kCases) {
    const PointCloud loaded = cloud("pts", fmt::format("1\r\nx y z\r\n1 2 3 {}", extras));
    EXPECT_THAT(colors_of(loaded), ElementsAre(color)) << extras;
    EXPECT_EQ(column_of(loaded, "Intensity"), intensity) << extras;
  }
}

TEST_F(Table, SevenColumnsTellAnIntensityBeforeAColourFromAnAlphaAfterIt) {
  const uint32_t white = grey(255);
  const struct {
    std::string_view rows;
    std::vector<uint32_t> colors;
    std::vector<float> intensity;
    std::string_view reading;
  } kCases[] = {
      {"-20 10 20 30\n300 40 50 60", {pack_color(10, 20, 30), pack_color(40, 50, 60)}, {-20, 300}, "x y z i r g b"},
      {"10 20 30 255\n40 50 60 255", {pack_color(10, 20, 30), pack_color(40, 50, 60)}, {}, "x y z r g b a"},
      {"0.25 0.5 0.75 1\n1 0 0.5 1",
       {pack_color(64, 128, 191), pack_color(255, 0, 128)},
       {},
       "x y z r g b a, colours from 0 to 1"},
      {"10 255 255 255\n40 255 255 255", {white, white}, {10, 40}, "x y z i r g b"},
      {"10 20 30 40\n50 60 70 80", {pack_color(20, 30, 40), pack_color(60, 70, 80)}, {10, 50}, "x y z i r g b"},
      {"10 20 30 0.5\n40 50 60 0.7", {pack_color(10, 20, 30), pack_color(40, 50, 60)}, {}, "x y z r g b"},
      // An intensity as small as a colour byte, before a colour that changes in every channel.
      {"12 200 100 50\n40 180 90 60", {pack_color(200, 100, 50), pack_color(180, 90, 60)}, {12, 40}, "x y z i r g b"},
      {"200 100 50 0.6 0 0.8\n180 90 60 0 0.6 0.8",
       {pack_color(200, 100, 50), pack_color(180, 90, 60)},
       {},
       "x y z r g b"},
  };
  for (const auto& [rows, colors, intensity, reading] : kCases) {
    SCOPED_TRACE(rows);
    std::string text;
    for (const std::string_view row : split(rows, '\n')) text += fmt::format("1 2 3 {}\n", row);
    log::configure("qeb_io=info");
    testing::internal::CaptureStderr();
    const PointCloud loaded = cloud("txt", text);
    const std::string logged = testing::internal::GetCapturedStderr();
    log::configure_from_environment();
    EXPECT_EQ(colors_of(loaded), colors);
    EXPECT_EQ(column_of(loaded, "Intensity"), intensity);
    EXPECT_THAT(logged, testing::HasSubstr(fmt::format("ASCII cloud scan.txt: read as \"{}\"", reading)));
  }
}

TEST_F(Table, LongFilesKeepTheirOrderAndLoseOnlyBadRows) {
  constexpr int kRows = 100'000;
  std::string text = "\xEF\xBB\xBF";
  for (int i = 0; i < kRows; ++i)
    text += fmt::format("{0} 0 0 {0}\n{1}", i, i % 1000 == 0 ? "inf 0 0 -1\n# note\n" : "");
  const PointCloud loaded = cloud("xyz", text);
  const auto intensities = column_of(loaded, "Intensity");
  ASSERT_EQ(intensities.size(), kRows);
  EXPECT_EQ(loaded.origin.x, (kRows - 1) / 2.0);
  for (int i = 0; i < kRows; ++i)
    ASSERT_TRUE(intensities[i] == i && loaded.origin.x + loaded.points[i].pos.x == i) << i;
}

TEST_F(Table, PcdFindsItsFieldsPastOthers) {
  const std::string header =
      "# PCD\nfields X Y Z n rgb\nSIZE 4 2 1 4 4\nTYPE F I U F F\nCOUNT 1 1 1 3 1\nWIDTH 2\nHEIGHT 0\nDATA ";
  const float packed = std::bit_cast<float>(0x00FF8000);
  for (const std::string& file :
       {with_bytes(header + "binary\n", 1.5f, int16_t{-2}, uint8_t{200}, Vec3(0), packed, 9.0f),
        header + fmt::format("\n1.5 -2 200 0 0 0 {}\nnan nan nan 0 0 0 0\n", packed)}) {
    const PointCloud loaded = cloud("pcd", file);
    EXPECT_THAT(world_positions(loaded), ElementsAre(DVec3(1.5, -2, 200)));
    EXPECT_THAT(colors_of(loaded), ElementsAre(pack_color(255, 128, 0)));
  }
}

std::string npy(std::string_view descr, std::string_view shape, const auto&... values) {
  const std::string dictionary = fmt::format("{{'descr': '{}', 'shape': {}}}", descr, shape);
  return with_bytes(with_bytes("\x93NUMPY", uint16_t{2}, uint32_t(dictionary.size())) + dictionary, values...);
}

TEST_F(Table, NpyHonoursOrderAndColumnRoles) {
  const PointCloud fortran = cloud("npy", npy("<f4", "(3, 4), 'fortran_order': True", Vec3(kNan, 1, 2), Vec3(0, 3, 4),
                                              Vec3(0, 5, 6), Vec3(7, 8, 9)));
  EXPECT_THAT(world_positions(fortran), ElementsAre(DVec3(1, 3, 5), DVec3(2, 4, 6)));
  EXPECT_THAT(column_of(fortran, "field 3"), ElementsAre(8, 9));
  EXPECT_THAT(colors_of(cloud("npy", npy("<f4", "(1, 6)", Vec3(0), Vec3(0.5, 1, 0)))),
              ElementsAre(pack_color(127, 255, 0)));
  EXPECT_EQ(cloud("npy", npy(">f4", "(3,)", 0x803F, 0, 0x40)).origin, DVec3(1, 0, 2));
}

TEST_F(Table, RefusalsNameTheirReason) {
  const std::tuple<std::string_view, std::string, std::string_view> kCases[] = {
      {"xyz", "", "the file is empty"},
      {"csv", std::string(200, '\n') + "1 2 3",
       "no rows with three or more numbers — this does not look like an ASCII point cloud"},
      {"xyz", "nan 0 0", "no points found"},
      {"pcd", "", "PCD has no FIELDS line"},
      {"pcd", "FIELDS x y z\n", "PCD declares no points"},
      {"pcd", "FIELDS a b\nPOINTS 1\n", R"(PCD has no x/y/z fields (found ["a", "b"]))"},
      {"pcd", "FIELDS x y z\nPOINTS 1\n",
       "PCD DATA '' is not supported (ASCII and binary are; binary_compressed is not)"},
      {"pcd", "FIELDS x y z rgb\nSIZE 4 4 4 1\nPOINTS 1\nDATA binary\n1234567890123",
       "PCD position or colour fields do not lie inside the record"},
      {"pcd", "FIELDS x y z\nPOINTS 1\nDATA binary\n123", "no points found"},
      {"npy", "NUMPY 1234567", "not a NPY file"},
      {"npy", npy("<f4", "(1, 3)").substr(0, 20), "NPY header truncated"},
      {"npy", npy("<i4", "(1, 3)"), "unsupported NPY dtype '<i4' (need float32/float64)"},
      {"npy", npy("<f4", ")1, 3("), "NPY shape unreadable"},
      {"npy", npy("<f4", "(10, 2)"), "NPY shape [10, 2] is not (N, ≥3)"},
      {"npy", npy("<f4", "(0, 3)"), "NPY has no points"},
      {"npy", npy("<f8", "(1, 3)", Vec3(0)), "NPY data truncated"},
  };
  for (const auto& [extension, file, message] : kCases) EXPECT_EQ(error(extension, file), message);
}

}  // namespace
}  // namespace qeb::test
