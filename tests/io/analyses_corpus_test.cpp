// The analyses on real scans. They stand here because they need the readers.

#include "core/labelled_cloud.h"
#include "core/primitives/decompose.h"
#include "core/segment/up_frame.h"
#include "io/load.h"
#include "support/support.h"

namespace qeb {
namespace {

struct RealScans : testing::Test {
  Progress progress;

  // None, and the test skipped, without the scan.
  std::optional<PointCloud> load(const char* name) {
    const auto path = test::corpus_file(fs::path("scenes") / name);
    if (!path) return std::nullopt;
    return std::get<PointCloud>(test::must(load_file(*path, progress)));
  }
};

TEST_F(RealScans, corpus_town_is_classified_like_its_survey) {
  using namespace outdoor_class;
  auto scan = load("aerial-town.laz");
  if (!scan) GTEST_SKIP() << "no aerial town in the corpus";
  const test::LabelledCloud town(*std::move(scan));
  const Classes classes = town.classify(ClassModel::OutdoorLidar);
  EXPECT_GE(town.found(classes, {2}, {Ground}), 0.9);
  EXPECT_GE(town.found(classes, {3, 4, 5}, {LowVeg, MediumVeg, HighVeg}), 0.75);
  EXPECT_GE(town.found(classes, {6}, {Building}), 0.75);
}

TEST_F(RealScans, corpus_room_has_floor_ceiling_and_walls) {
  const auto scan = load("room_scan1.pcd");
  if (!scan) GTEST_SKIP() << "no room scan in the corpus";
  const PrimDecomposition room = decompose_primitives(positions_of(scan->points), kZUp, {}, progress).value();
  std::vector<float> levels;
  size_t walls = 0;
  for (const PrimSuper& super : room.supers) {
    if (super.kind == PrimKind::HPlane && super.area > 20) levels.push_back(super.centroid.z);
    walls += super.kind == PrimKind::VPlane && super.area > 5;
  }
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_NEAR(std::abs(levels[0] - levels[1]), 2.7, 0.3);
  EXPECT_GE(walls, 3u);
}

}  // namespace
}  // namespace qeb
