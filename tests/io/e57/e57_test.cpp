#include "io/e57/e57.h"

#include "base/log.h"
#include "io/e57/images.h"
#include "io/loading.h"
#include "io/ooc/build.h"
#include "io/preview.h"
#include "os/memory.h"

namespace qeb::test {
namespace {

using namespace fixtures;
using testing::ElementsAre;
using E57 = Loading;

// Points along the x axis, with further columns.
std::vector<E57Column> along_x(const std::vector<double>& x, std::vector<E57Column> columns = {}) {
  const std::vector<double> zeros(x.size());
  columns.insert(columns.begin(), {E57Column::doubles("cartesianX", x), E57Column::doubles("cartesianY", zeros),
                                   E57Column::doubles("cartesianZ", zeros)});
  return columns;
}

std::string pose(double w, double z, double east) {
  return "<pose>" + e57_numbers("rotation", {{"w", w}, {"z", z}}) + e57_numbers("translation", {{"x", east}}) +
         "</pose>";
}

TEST_F(E57, ScansAreMergedByTheirPosesAroundTheFirstKeptPoint) {
  const auto all_invalid = E57Column::integers("cartesianInvalidState", 0, 2, {1, 2});
  const std::vector<E57Column> spherical = {
      E57Column::doubles("sphericalRange", {2, 9}), E57Column::doubles("sphericalAzimuth", {0, 0}),
      E57Column::doubles("sphericalElevation", {std::numbers::pi / 2, 0}),
      E57Column::integers("sphericalInvalidState", 0, 1, {0, 1}), E57Column::integers("intensity", 0, 4, {1, 4})};
  const PointCloud loaded = cloud("e57", E57Writer()
                                             .add_scan(along_x({1, 2}, {all_invalid}))
                                             .add_scan(along_x({kNan, 1, 3}), pose(2, 2, 4e6))
                                             .add_scan(spherical, pose(0, 0, 4e6 + 0.001))
                                             .file());
  const std::vector<DVec3> expected = {{4e6, 1, 0}, {4e6, 3, 0}, {4e6 + 0.001, 0, 2}};
  ASSERT_EQ(loaded.points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_LT(glm::distance(world_positions(loaded)[i], expected[i]), 1e-6);
  EXPECT_EQ(loaded.points[0].pos, Vec3(0));
  EXPECT_THAT(column_of(loaded, "intensity"), ElementsAre(0, 0, 0.25));
  EXPECT_THAT(colors_of(loaded), ElementsAre(pack_color(180, 180, 185), testing::_, grey(64)));
}

TEST_F(E57, EveryPathLeavesOutTheRecordsFlaggedInvalidWhateverTheFlagsType) {
  const std::string bounds = e57_numbers(
      "cartesianBounds",
      {{"xMinimum", 1}, {"xMaximum", 3}, {"yMinimum", 0}, {"yMaximum", 0}, {"zMinimum", 0}, {"zMaximum", 0}});
  const struct {
    std::string_view stored_as;
    E57Column state;
    bool bulk;
  } kCases[] = {
      {"two bits", E57Column::integers("cartesianInvalidState", 0, 2, {0, 2, 1}), false},
      {"a byte", E57Column::integers("cartesianInvalidState", 0, 255, {0, 2, 1}), true},
      {"a scaled byte",
       {R"(<cartesianInvalidState type="ScaledInteger" minimum="0" maximum="255" scale="0.5"/>)", 8, {0, 4, 2}},
       true},
      {"a double", E57Column::doubles("cartesianInvalidState", {0, 2, 1}), true},
      {"a single float",
       {R"(<cartesianInvalidState type="Float" precision="single"/>)",
        32,
        {std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(2.0f), std::bit_cast<uint32_t>(1.0f)}},
       true},
      {"16 bits", E57Column::integers("cartesianInvalidState", 0, 65535, {0, 2, 1}), true},
      {"64 bits", E57Column::integers("cartesianInvalidState", INT64_MIN, INT64_MAX, {0, 2, 1}), true},
  };
  const ScopedEnv out_of_core("QEB_RAM_BUDGET_MB", "0");
  for (const auto& [stored_as, state, bulk] : kCases) {
    SCOPED_TRACE(stored_as);
    const fs::path path = write("e57", E57Writer().add_scan(along_x({1, 2, 3}, {state}), bounds).file());
    Progress progress;
    EXPECT_THAT(world_positions(std::get<PointCloud>(must(load_file(path, progress)))), ElementsAre(DVec3(1, 0, 0)));
    const auto preview = load_preview(path, 1, progress);
    const auto indexed = build_store_out_of_core(path, progress);
    ASSERT_EQ(preview.has_value() && indexed.has_value(), bulk);
    if (bulk) {
      EXPECT_THAT(world_positions(*preview), ElementsAre(DVec3(1, 0, 0)));
      EXPECT_EQ(indexed->value().point_count, 1);
    }
  }
}

TEST_F(E57, UnderMemoryPressureBothPathsStartEmptyAndGrow) {
  constexpr size_t kRecords = 400'000, kKept = 100;
  std::vector<double> x(kRecords);
  std::vector<int64_t> states(kRecords, 2);
  for (size_t i = 0; i < kRecords; ++i) x[i] = double(i);
  std::fill_n(states.begin(), kKept, 0);
  for (const int64_t widest_state : {2, 255}) {
    SCOPED_TRACE(widest_state);
    const auto file = E57Writer()
                          .add_scan(along_x(x, {E57Column::integers("cartesianInvalidState", 0, widest_state, states)}))
                          .file();
    const os::ScopedAvailableMemory memory(kRecords * 20);
    const PointCloud loaded = cloud("e57", file);
    EXPECT_EQ(loaded.points.size(), kKept);
    EXPECT_LT(loaded.points.capacity(), kRecords) << "the room refused was taken all the same";
    const os::ScopedAvailableMemory less(kKept * 8);
    EXPECT_THAT(error("e57", file), testing::StartsWith("Not enough memory for this point cloud"));
  }
}

TEST_F(E57, BothPathsTakeColoursByTheLimitsAndOnlyBulkKeepsRawIntensities) {
  const auto rgb = [](auto make) { return std::vector{make("colorRed"), make("colorGreen"), make("colorBlue")}; };
  const auto raw = E57Column::integers("intensity", 0, 65535, {0, 1000, 2000});
  const struct {
    std::vector<E57Column> columns;
    std::string xml;
    std::vector<float> bulk_intensities;
  } kCases[] = {
      {rgb([](auto name) { return E57Column::integers(name, 0, 255, {0, 128, 255}); })},
      {rgb([](auto name) { return E57Column::integers(name, 0, 65535, {0, 32768, 65535}); })},
      {rgb([](auto name) { return E57Column::doubles(name, {0, 0.5, 1}); })},
      {{raw}, e57_numbers("intensityLimits", {{"intensityMinimum", 0}, {"intensityMaximum", 2000}}), {0, 1000, 2000}},
      {{E57Column::doubles("intensity", {-30, -10, 10})}, "", {-30, -10, 10}},
  };
  for (const auto& [columns, xml, bulk_intensities] : kCases) {
    const fs::path path = write("e57", E57Writer().add_scan(along_x({1, 2, 3}, columns), xml + pose(1, 1, 10)).file());
    Progress progress;
    const PointCloud bulk = must(read_e57_fast(path, progress)).value(),
                     general = must(read_e57_general(path, progress));
    EXPECT_THAT(colors_of(bulk), ElementsAre(grey(0), grey(128), grey(255)));
    EXPECT_TRUE(bulk.points == general.points && bulk.origin == general.origin);
    EXPECT_EQ(column_of(bulk, "intensity"), bulk_intensities);
    EXPECT_EQ(column_of(general, "intensity"),
              (bulk_intensities.empty() ? bulk_intensities : std::vector<float>{0, 0.5, 1}));
  }
}

TEST_F(E57, TheBulkPathTakesOnlyOneScanOfWholeBytes) {
  const auto is_taken = [&](const E57Writer& writer) {
    Progress progress;
    return must(read_e57_fast(write("e57", writer.file()), progress)).has_value();
  };
  const auto with_range = [](int64_t low, int64_t high) {
    return E57Writer().add_scan(along_x({1}, {E57Column::integers("a", low, high, {low})}));
  };
  EXPECT_TRUE(is_taken(with_range(0, 16'777'215)));
  EXPECT_FALSE(is_taken(with_range(0, 256)));
  EXPECT_FALSE(is_taken(with_range(5, 5)));
  EXPECT_FALSE(is_taken(with_range(0, 255).add_scan(along_x({2}))));
  EXPECT_EQ(error("e57", with_range(10, 3).file()), "reading E57 scan 0: integer field has max below min");
}

TEST_F(E57, RefusalsNameTheirReason) {
  const fs::path path = folder_ / "scan.e57";
  EXPECT_EQ(error("e57", "text"), fmt::format("opening E57 file {}: not an E57 file", path));
  EXPECT_EQ(error("e57", E57Writer().file()), fmt::format("E57 file {} contains no point clouds", path));
  EXPECT_EQ(error("e57", E57Writer().add_scan(along_x({kNan})).file()),
            fmt::format("E57 file {} produced no valid points", path));
}

TEST_F(E57, SurvivesADamagedByteUnderASoundChecksum) {
  const os::ScopedAvailableMemory memory(16 << 20);
  const auto sound = survey_e57(survey(5)).logical_stream();
  log::configure("off");
  for (size_t at = 0; at < sound.size(); ++at) {
    auto damaged = sound;
    damaged[at] = std::isdigit(damaged[at]) ? '9' : ~damaged[at];
    if (const auto data = load("e57", E57Writer::paginate(damaged))) {
      EXPECT_THAT(std::get<PointCloud>(*data).points.size(), testing::AllOf(testing::Ge(1), testing::Le(5))) << at;
    }
  }
  log::configure_from_environment();
}

TEST_F(E57, APreviewTakesSpreadBlocksAndAlwaysHasBounds) {
  const auto points = survey(20'000);
  for (const bool declare_bounds : {true, false}) {
    const auto file = survey_e57(points, declare_bounds).file();
    const PointCloud whole = cloud("e57", file);
    Progress progress;
    EXPECT_FALSE(load_preview(write("e57", file), points.size(), progress));
    const PointCloud preview = load_preview(write("e57", file), 5000, progress).value();
    ASSERT_EQ(preview.points.size(), 8192);
    EXPECT_EQ(preview.points[4096], whole.points[10'000]);
    EXPECT_EQ(preview.bounds_min.x, declare_bounds ? whole.bounds_min.x - 1 : bounds_of(preview.points).min.x);
  }
}

TEST_F(E57, ImagesAreListedByKindAndABrokenOneIsLeftOut) {
  const auto png = [](uint32_t width) { return must(encode_png(std::vector<uint8_t>(width * 4), width, 1)); };
  const fs::path path =
      write("e57", E57Writer()
                       .add_image("pinhole", png(1))
                       .add_image("spherical", png(2), pose(2, 3, 4))
                       .add_image("cylindrical", Bytes(png(3)).first(40))
                       .add_image("visualReference", png(400), "<name><![CDATA[pu]]><![CDATA[mp]]></name>")
                       .file());
  const auto labels = [&] {
    std::vector<std::string> found;
    for (const E57ImageEntry& entry : must(list_e57_images(path))) found.push_back(entry.label);
    return found;
  };
  EXPECT_THAT(labels(), ElementsAre("image_0 (pinhole)", "pump (preview)"));
  EXPECT_THAT(must(list_e57_panoramas(path)),
              ElementsAre(testing::FieldsAre("pano_1 (360)", DVec3(4, 0, 0), Vec4(0, 0, 3, 2))));
  EXPECT_EQ(must(extract_e57_image(path, 0)).width, 2);
  EXPECT_EQ(error_of(extract_e57_image(path, 1)), "no spherical pano at index 1");
  const os::ScopedAvailableMemory memory(1000);
  EXPECT_THAT(labels(), ElementsAre("image_0 (pinhole)"));
}

}  // namespace
}  // namespace qeb::test
