#include "base/log.h"
#include "base/text.h"
#include "fixtures/laz_writer.h"
#include "io/loading.h"
#include "os/memory.h"

namespace qeb::test {
namespace {

using namespace fixtures;
using testing::HasSubstr;

struct Encoding {
  std::string_view extension;
  std::string contents;
};

// `count` goes into the headers that state one as text.
std::vector<Encoding> encodings_of(std::span<const LasPoint> points, uint64_t count) {
  std::string text, pcd_text, little, big, pcd_binary, table;
  for (const LasPoint& point : points) {
    const DVec3 p = point.position;
    const Rgb8 rgb(point.rgb);
    const uint32_t packed = rgb.r << 16 | rgb.g << 8 | rgb.b;
    const auto swapped = [](double value) { return std::byteswap(std::bit_cast<uint64_t>(value)); };
    text += fmt::format("{} {} {} {} {} {}\n", p.x, p.y, p.z, rgb.r, rgb.g, rgb.b);
    pcd_text += fmt::format("{} {} {} {}\n", p.x, p.y, p.z, packed);
    little += with_bytes("", p, rgb);
    big += with_bytes("", swapped(p.x), swapped(p.y), swapped(p.z), rgb);
    pcd_binary += with_bytes("", p, packed);
    table += with_bytes("", p, DVec3(rgb));
  }
  const auto ply = [&](std::string_view format) {
    return fmt::format(
        "ply\nformat {} 1.0\nelement vertex {}\nproperty double x\nproperty double y\nproperty double z\n"
        "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n",
        format, count);
  };
  const std::string pcd = fmt::format("FIELDS x y z rgb\nSIZE 8 8 8 4\nTYPE F F F U\nPOINTS {}\nDATA ", count);
  const std::string npy = fmt::format("{{'descr': '<f8', 'fortran_order': False, 'shape': ({}, 6), }}\n", count);
  const auto binary = [](const std::vector<uint8_t>& bytes) { return std::string(as_text(bytes)); };
  return {
      {"las", binary(write_las(points, 2, 2))},
      {"las", binary(write_las(points, 7))},
      {"laz", binary(must(compress_las(write_las(points, 3), {4})))},
      {"e57", binary(survey_e57(points).file())},
      {"ply", ply("ascii") + text},
      {"ply", ply("binary_little_endian") + little},
      {"ply", ply("binary_big_endian") + big},
      {"pcd", pcd + "ascii\n" + pcd_text},
      {"pcd", pcd + "binary\n" + pcd_binary},
      {"npy", with_bytes("\x93NUMPY", uint16_t{1}, uint16_t(npy.size())) + npy + table},
      {"xyz", text},
  };
}

// The same points in every format that can leave colours out.
std::vector<Encoding> colourless_encodings_of(std::span<const LasPoint> points) {
  std::string text, doubles;
  for (const LasPoint& point : points) {
    text += fmt::format("{} {} {}\n", point.position.x, point.position.y, point.position.z);
    doubles += with_bytes("", point.position);
  }
  const std::string npy =
      fmt::format("{{'descr': '<f8', 'fortran_order': False, 'shape': ({}, 3), }}\n", points.size());
  const auto binary = [](const std::vector<uint8_t>& bytes) { return std::string(as_text(bytes)); };
  return {
      {"las", binary(write_las(points, 1, 2))},
      {"las", binary(write_las(points, 6))},
      {"laz", binary(must(compress_las(write_las(points, 1), {4})))},
      {"e57", binary(survey_e57(points, true, false).file())},
      {"ply", fmt::format("ply\nformat ascii 1.0\nelement vertex {}\nproperty double x\nproperty double y\n"
                          "property double z\nend_header\n{}",
                          points.size(), text)},
      {"ply", fmt::format("ply\nformat binary_little_endian 1.0\nelement vertex {}\nproperty double x\n"
                          "property double y\nproperty double z\nend_header\n{}",
                          points.size(), doubles)},
      {"pcd", fmt::format("FIELDS x y z\nSIZE 8 8 8\nTYPE F F F\nPOINTS {}\nDATA ascii\n{}", points.size(), text)},
      {"npy", with_bytes("\x93NUMPY", uint16_t{1}, uint16_t(npy.size())) + npy + doubles},
      {"xyz", text},
  };
}

using EveryFormat = Loading;

// What a cloud's file says of its colours reaches the export, which must not write the grey it is drawn in.
TEST_F(EveryFormat, SaysWhetherItsFileGaveColours) {
  const auto points = survey(300);
  for (const bool coloured : {true, false}) {
    for (const auto& [extension, contents] :
         coloured ? encodings_of(points, points.size()) : colourless_encodings_of(points)) {
      SCOPED_TRACE(fmt::format("{}, {}", extension, coloured ? "coloured" : "colourless"));
      const PointCloud loaded = cloud(extension, contents);
      EXPECT_EQ(loaded.points.size(), points.size());
      EXPECT_EQ(loaded.has_colours, coloured);
    }
  }
}

TEST_F(EveryFormat, LoadsOneCloudAlikeToTheMillimetre) {
  const auto points = survey(300);
  for (const auto& [extension, contents] : encodings_of(points, points.size())) {
    SCOPED_TRACE(extension);
    const PointCloud loaded = cloud(extension, contents);
    ASSERT_EQ(loaded.points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      ASSERT_LT(glm::distance(loaded.world_position(loaded.points[i].pos), points[i].position), 2e-4);
      ASSERT_EQ(rgb_of(loaded.points[i].color), Rgb8(points[i].rgb));
    }
    EXPECT_LT(glm::distance(loaded.bounds_max, bounds_of(loaded.points).max), 1e-3);
  }
}

TEST_F(EveryFormat, SurvivesACutOrADamagedByteAnywhere) {
  const os::ScopedAvailableMemory memory(64 << 20);
  const auto points = survey(9);
  auto files = encodings_of(points, points.size());
  const std::string triangle = with_bytes("", Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0));
  files.push_back({"obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 -2//-1 3\n"});
  files.push_back({"stl", with_bytes(std::string(80, ' '), 1, Vec3(0)) + triangle + "  "});
  files.push_back({"ply",
                   "ply\nformat binary_little_endian\nelement vertex 3\nproperty float x\nproperty float y\n"
                   "property float z\nelement face 1\nproperty list uchar int i\nend_header\n" +
                       with_bytes(triangle, '\3', IVec3(0, 1, 2))});
  const auto load_soundly = [&](std::string_view extension, std::string_view contents) {
    const auto data = load(extension, contents);
    if (const auto* loaded = data ? std::get_if<PointCloud>(&*data) : nullptr) {
      EXPECT_FALSE(loaded->points.empty());
      for (const auto& column : loaded->attributes) EXPECT_EQ(column.values.size(), loaded->points.size());
    } else if (const auto* loaded = data ? std::get_if<MeshData>(&*data) : nullptr) {
      EXPECT_LT(std::ranges::max(loaded->indices), loaded->positions.size());
    }
  };
  log::configure("off");
  for (const auto& [extension, contents] : files) {
    for (size_t at = 0; at < contents.size(); ++at) {
      SCOPED_TRACE(fmt::format("{} at {}", extension, at));
      load_soundly(extension, contents.substr(0, at));
      std::string damaged = contents;
      damaged[at] = is_digit(damaged[at]) ? '9' : '\xFF';
      load_soundly(extension, damaged);
    }
  }
  log::configure_from_environment();
}

TEST_F(EveryFormat, TakesNoMemoryForAnInflatedCount) {
  const os::ScopedAvailableMemory memory(1 << 20);
  const auto points = survey(9);
  for (auto [extension, contents] : encodings_of(points, uint64_t{1} << 60)) {
    if (contents.starts_with("LASF")) store_le(reinterpret_cast<uint8_t*>(&contents[kLasCountAt]), kMaxU32);
    const auto data = load(extension, contents);
    if (data) {
      EXPECT_EQ(std::get<PointCloud>(*data).points.size(), points.size()) << extension;
    } else {
      EXPECT_THAT(error_of(data), testing::ContainsRegex("truncated|cut short")) << extension;
    }
  }
}

TEST_F(EveryFormat, AsksTheMemoryGuard) {
  const auto points = survey(300);
  const os::ScopedAvailableMemory memory(2000);
  for (const auto& [extension, contents] : encodings_of(points, points.size())) {
    EXPECT_THAT(error(extension, contents), HasSubstr("Not enough memory for this point cloud")) << extension;
  }
}

TEST_F(EveryFormat, TheLargeOnesStopAtACancel) {
  for (const auto& [extension, contents] : encodings_of(survey(300), 300)) {
    if (extension != "las" && extension != "laz" && extension != "e57") continue;
    Progress progress{.cancel = true};
    testing::internal::CaptureStderr();
    EXPECT_EQ(error_of(load_file(write(extension, contents), progress)), "cancelled");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(EveryFormat, IsKnownByItsExtensionAlone) {
  EXPECT_EQ(file_kind("a/scan.LAZ"), FileKind::Laz);
  EXPECT_EQ(file_kind_name(file_kind("b.tar.pts")), "AsciiCloud");
  for (const char* name : {"scan.laz.bak", "scan", ".laz", "scan.", "scan.las ", "a.las/", ".."}) {
    Progress progress;
    EXPECT_EQ(error_of(load_file(name, progress)), "unsupported file type") << name;
  }
  Progress progress;
  EXPECT_THAT(error_of(load_file(folder_ / "none.ply", progress)), testing::StartsWith("opening PLY: No such file"));
}

}  // namespace
}  // namespace qeb::test
