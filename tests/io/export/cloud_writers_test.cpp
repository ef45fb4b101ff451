#include <gmock/gmock.h>

#include "base/text.h"
#include "core/demo/demo_scene.h"
#include "core/lod/build.h"
#include "core/meshing/sampling.h"
#include "io/export/html_viewer.h"
#include "io/export/las_writer.h"
#include "io/export/output.h"
#include "io/export/table_writers.h"
#include "io/export/usda_writer.h"
#include "io/load.h"
#include "os/process.h"
#include "support/clouds.h"

namespace qeb::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

constexpr DVec3 kSurveyOrigin{500'000.123, 5'000'000.456, 300.789};

class CloudWriters : public testing::Test {
 protected:
  // A survey whose labels follow from the index of the point.
  void make_survey(size_t count) {
    source = clustered_cloud(count);
    classes = parallel_map(count, [](size_t i) { return static_cast<uint8_t>(i % 29); });
    cloud = {.points = source.points, .origin = kSurveyOrigin, .label_columns = {{"class", classes}}};
  }

  std::string contents(const char* name) { return must(os::read_file(folder / name)); }

  PointCloud read_back(const char* name) {
    Progress progress;
    return std::get<PointCloud>(must(load_file(folder / name, progress)));
  }

  static std::vector<float> column(const PointCloud& read, std::string_view name) {
    const AttributeColumn* found = find_attribute(read.attributes, name);
    if (!found) throw std::runtime_error(fmt::format("no column {}", name));
    return {found->values.slice().begin(), found->values.slice().end()};
  }

  TempDir folder;
  PointCloud source;
  std::vector<uint8_t> classes;
  ExportCloud cloud;
};

TEST_F(CloudWriters, ASurveyComesBackToTheMillimetreWithItsLabels) {
  make_survey(300'000);  // More than one batch of rows.
  must(write_ply(folder / "a.ply", cloud));
  must(write_las(folder / "a.las", cloud));
  for (const auto& [file, label] : {std::pair{"a.ply", "class"}, {"a.las", "classification"}}) {
    const PointCloud read = read_back(file);
    ASSERT_EQ(read.points.size(), source.points.size());
    EXPECT_TRUE(std::ranges::equal(column(read, label), classes)) << file;
    for (size_t i = 0; i < read.points.size(); ++i) {
      ASSERT_LT(glm::distance(read.world_position(read.points[i].pos), cloud.world_position(i)), 0.001) << file;
      ASSERT_EQ(read.points[i].color, source.points[i].color) << file;
    }
  }
}

TEST_F(CloudWriters, AThinnedCsvKeepsItsColumnsAligned) {
  make_survey(2500);
  cloud.limit = 1000;
  cloud.scalar_columns = {{"id", source.attributes[0].values.slice()}};
  EXPECT_EQ(must(write_csv(folder / "a.csv", cloud)), 1000u);

  const std::string file = contents("a.csv");
  std::string_view rest = file;
  EXPECT_EQ(take_line(rest), "x,y,z,red,green,blue,class,id");
  for (size_t row = 0; row < 1000; ++row) {
    const size_t i = row * 5 / 2;
    const DVec3 p = kSurveyOrigin + DVec3(source.points[i].pos);
    const Rgb8 c = rgb_of(source.points[i].color);
    ASSERT_EQ(take_line(rest),
              fmt::format("{:.3f},{:.3f},{:.3f},{},{},{},{},{}", p.x, p.y, p.z, c.r, c.g, c.b, i % 29, i));
  }
  EXPECT_EQ(rest, "");
}

TEST_F(CloudWriters, ColumnNamesCannotBreakAHeader) {
  make_survey(1);
  const float value[] = {0.25f};
  cloud.origin = {};
  cloud.with_colours = false;
  cloud.scalar_columns = {{"a b\nend_header", value}, {"class", value}, {"x", value}, {"say \"1,2\"", value}};
  must(write_ply(folder / "a.ply", cloud));
  must(write_csv(folder / "a.csv", cloud));
  EXPECT_THAT(contents("a.ply"), HasSubstr("property float z\nproperty uint class\nproperty float a_b_end_header\n"
                                           "property float class_2\nproperty float x_2\n"));
  EXPECT_THAT(contents("a.csv"), StartsWith("x,y,z,class,\"a b\nend_header\",class_2,x_2,\"say \"\"1,2\"\"\"\n"));
}

// Formats 2 and 7 carry colours; 0 and 6 are the same records without them.
TEST_F(CloudWriters, LasChoosesItsFormatByClassesReturnsAndColours) {
  make_survey(2);
  cloud.label_columns.clear();
  const struct {
    float class_id, last_return;
    bool with_colours;
    int format, record_length;
  } cases[] = {{31, 5, true, 2, 26},  {32, 5, true, 7, 36},  {31, 9, true, 7, 36},
               {31, 5, false, 0, 20}, {32, 5, false, 6, 30}, {31, 9, false, 6, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const float class_ids[] = {kNan, c.class_id - 0.2f}, returns[] = {1, c.last_return}, levels[] = {-4, 1234.5f};
    cloud.scalar_columns = {{"classification", class_ids}, {"Return_Number", returns}, {"intensity", levels}};
    cloud.with_colours = c.with_colours;
    must(write_las(folder / "a.las", cloud));

    const std::string file = contents("a.las");
    const bool legacy = c.format < 6;
    const size_t last = c.last_return - 1;
    EXPECT_EQ(file[104], c.format);
    EXPECT_EQ(load_le<uint16_t>(&bytes_of(file)[105]), c.record_length);
    EXPECT_EQ(load_le<uint32_t>(&bytes_of(file)[legacy ? 111 + 4 * last : 255 + 8 * last]), 1u);
    const uint8_t last_returns_byte = file[file.size() - c.record_length + 14];
    EXPECT_EQ(last_returns_byte, legacy ? 5 | 5 << 3 : (last + 1) * 0x11);
    const PointCloud read = read_back("a.las");
    EXPECT_THAT(column(read, "classification"), ElementsAre(0, c.class_id));
    EXPECT_THAT(column(read, "intensity"), ElementsAre(0, 1235));
    EXPECT_EQ(read.has_colours, c.with_colours);
  }
}

TEST_F(CloudWriters, RefusalsLeaveNoFile) {
  EXPECT_EQ(error_of(write_ply(folder / "a", {})), "nothing to export");
  make_survey(2);
  const uint32_t segments[] = {1, 412};
  cloud.label_columns = {{"segment", segments}};
  EXPECT_THAT(error_of(write_las(folder / "a", cloud)), HasSubstr("column 'segment' reaches 412."));
  cloud.points = cloud.points.first(1);
  EXPECT_EQ(error_of(write_csv(folder / "a", cloud)), "label column 'segment' length mismatch");
  const std::vector<PackedPoint> too_many(kMaxViewerPoints + 1);
  EXPECT_THAT(error_of(write_html_viewer(folder / "a", "", {too_many})), StartsWith("2000001 points is too many"));
  EXPECT_THAT(folder.names(), ElementsAre());
}

TEST_F(CloudWriters, AFullDiskIsReportedAndSparesAnEarlierStageOrPage) {
  make_survey(100);
  const fs::path earlier = folder.write("earlier", "kept");
  EXPECT_THAT(error_of(write_usda_cloud(folder / "no" / "a", cloud, UsdUpAxis::Z)), StartsWith("creating "));
  EXPECT_THAT(error_of(write_html_viewer(folder / "no" / "a", "", cloud)), StartsWith("writing "));
  std::vector<std::string> errors;
  {
    const ScopedFileSizeLimit full_disk(500);
    for (const auto write : {write_ply, write_las, write_csv}) errors.push_back(error_of(write(folder / "a", cloud)));
    errors.push_back(error_of(write_usda_cloud(earlier, cloud, UsdUpAxis::Z)));
    errors.push_back(error_of(write_html_viewer(earlier, "", cloud)));
  }
  EXPECT_THAT(errors, testing::Each(HasSubstr("File too large")));
  EXPECT_EQ(contents("earlier"), "kept");
  EXPECT_THAT(folder.names(), ElementsAre("a", "earlier"));
}

TEST_F(CloudWriters, AUsdStageHoldsTheOriginOnItsTransform) {
  const PackedPoint points[] = {{{0, 0, 0}, pack_color(255, 128, 0)}, {{1, -2, 2}, pack_color(0, 0, 0)}};
  must(write_usda_cloud(folder / "2024 façade.usda", {points, kSurveyOrigin}, UsdUpAxis::Y));
  EXPECT_EQ(contents("2024 façade.usda"), R"(#usda 1.0
(
    defaultPrim = "World"
    metersPerUnit = 1
    upAxis = "Y"
)

def Xform "World"
{
    double3 xformOp:translate = (500000.123000, 5000000.456000, 300.789000)
    uniform token[] xformOpOrder = ["xformOp:translate"]

    def Points "_2024_fa_ade"
    {
        float3[] extent = [(0.000000, -2.000000, 0.000000), (1.000000, 0.000000, 2.000000)]

        point3f[] points = [(0.000000, 0.000000, 0.000000), (1.000000, -2.000000, 2.000000)]
        float[] widths = [0.0020, 0.0020]
        color3f[] primvars:displayColor = [(1.00000, 0.21586, 0.00000), (0.00000, 0.00000, 0.00000)] (interpolation = "vertex")
    }
}
)");
}

TEST_F(CloudWriters, AssimpReadsThePlyFiles) {
  if (!os::run_silently({"assimp", {"version"}})) GTEST_SKIP() << "assimp is not installed";
  make_survey(50);
  must(write_ply(folder / "a.ply", cloud));
  must(write_ply_normals(folder / "b.ply", {{Vec3(1), Vec3(2)}, {Vec3(0, 0, 1), Vec3(1, 0, 0)}, {Rgb8(1), Rgb8(2)}}));
  for (const char* name : {"a.ply", "b.ply"}) {
    auto assimp = os::ChildProcess::start({"assimp", {"info", folder / name, "--raw"}});
    EXPECT_EQ(must(std::move(*assimp).finish()).code, 0) << name;
  }
}

TEST(ExportSubsample, EachQuadrantOfACityKeepsItsShare) {
  const PointStore store = must(build_point_store(generate_demo_cloud(DemoScene::TerrainCity)));
  const auto shares = [&](uint64_t limit) {
    const ExportCloud cloud{.points = store.points.slice(), .limit = limit};
    const Vec3 centre = store.bounds().centre();
    std::array<double, 4> quadrants{};
    for (size_t row = 0; row < cloud.row_count(); ++row) {
      const Vec3 p = cloud.point(row).pos;
      quadrants[(p.x > centre.x) + 2 * (p.y > centre.y)] += 1.0 / cloud.row_count();
    }
    return quadrants;
  };
  ASSERT_GT(store.point_count, 1'000'000u);
  EXPECT_THAT(shares(1'000'000), testing::Pointwise(testing::DoubleNear(0.01), shares(UINT64_MAX)));
}

TEST(ExportNumbers, FixedDecimalsAreThoseOfExactFormatting) {
  std::vector<double> values{0, -0.0, -0.0004, 0.0625, 0.0005, 999.9995, 1e300, -kInfinity};
  Random random;
  for (int i = 0; i < 20'000; ++i) values.push_back(random.below(10'000'000'000) * 0.0005 - 1000);
  for (const double value : values) {
    RowBlock text;
    append_fixed(text, value, 3);
    ASSERT_EQ(fmt::to_string(text), fmt::format("{:.3f}", value));
  }
}

}  // namespace
}  // namespace qeb::test
