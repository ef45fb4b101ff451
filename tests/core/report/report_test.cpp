#include <gmock/gmock.h>

#include "core/report/report_doc.h"
#include "os/file.h"
#include "support/support.h"

namespace qeb {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr Vec3 kUp{0, 0, 1};
constexpr ReviewCriterion kCriterion{.tolerance = 0.025f, .pass_share = 0.95f};

// An 8 m square of `side` × `side` points, so that each zone is a square metre.
std::vector<Vec3> slab(size_t side) {
  std::vector<Vec3> points;
  for (size_t i = 0; i < side * side; ++i) points.emplace_back(Vec2(i % side, i / side) * 8.0f / (side - 1.0f), 0);
  return points;
}

bool in_square(Vec3 p, Vec2 corner, float side) {
  return p.x >= corner.x && p.x < corner.x + side && p.y >= corner.y && p.y < corner.y + side;
}

TEST(AsBuiltReview, DisplacedZonesFailTheJobAndAreNamedWorstFirst) {
  std::vector<Vec3> points = slab(80);
  std::vector<float> distances;
  for (const Vec3 p : points)
    distances.push_back(in_square(p, {2, 1}, 1) ? 0.04f : in_square(p, {5, 6}, 1) ? 0.09f : 0);

  const auto expect_two_failures = [&](Vec3 up) {
    const ReviewSummary review = build_review(points, distances, kCriterion, up, {}).value();
    EXPECT_GT(review.stats.within, kCriterion.pass_share);
    EXPECT_EQ(review.verdict, Verdict::Fail);
    EXPECT_THAT(write_review_text(review),
                HasSubstr("64 judged, 2 failed, 0 without data\n\nFAILING ZONES (worst first)\n"
                          "  F7       0% within · worst   90.0 mm · mean   90.0 mm · 100 pts\n"
                          "  C2       0% within · worst   40.0 mm · mean   40.0 mm · 100 pts\n"));
  };
  expect_two_failures(kUp);
  for (Vec3& p : points) std::swap(p.y, p.z);
  expect_two_failures({0, -1, 0});
}

TEST(AsBuiltReview, OnlyZonesWithEnoughPointsAreJudged) {
  std::vector<Vec3> points = slab(40);
  const auto review = [&] { return *build_review(points, std::vector(points.size(), 0.01f), kCriterion, kUp, {}); };
  EXPECT_EQ(review().verdict, Verdict::NoData);
  EXPECT_EQ(review().no_data, 64u);

  points.insert(points.end(), 7, Vec3(7.5f, 0.5f, 0));
  points.emplace_back(kNan, kInfinity, 0);
  EXPECT_EQ(review().verdict, Verdict::Pass);
  EXPECT_EQ(review().no_data, 63u);

  EXPECT_FALSE(build_review(points, std::vector(3, 0.0f), kCriterion, kUp, {}));
}

TEST(VolumeRisk, IsTheVolumeOfWhatIsNotMaterial) {
  constexpr uint8_t kTruck = 3;
  std::vector<Vec3> points = slab(400);
  std::vector<uint8_t> classes;
  for (Vec3& p : points) {
    classes.push_back(in_square(p, {3, 3}, 2) ? kTruck : 0);
    p.z = classes.back() == kTruck ? 3 : 1;
  }
  const std::vector<Vec3> polygon{{1, 1, 0}, {7, 1, 0}, {7, 7, 0}, {1, 7, 0}};
  const auto risk_with = [&](MaterialFlags material) {
    return volume_at_risk(points, classes, material, polygon, kUp, VolumeBase::Fitted);
  };

  const VolumeRisk risk = risk_with(1).value();
  EXPECT_NEAR(risk.all_points.net, 44, 0.5);
  EXPECT_NEAR(risk.difference, 12, 8 * 3 * risk.all_points.cell / 2);  // Half a cell around the 3 m high block.
  EXPECT_NEAR(risk.share, 12.0 / 44, 0.01);
  ASSERT_EQ(risk.hot_cells.size(), 64u);
  EXPECT_TRUE(in_square(risk.hot_cells[0].centre, {3, 3}, 2));
  EXPECT_FLOAT_EQ(risk.hot_cells[0].height_diff, 3);

  EXPECT_THAT(risk_with(0xFFFF)->hot_cells, testing::IsEmpty());
  EXPECT_EQ(risk_with(0)->share, 1);
  classes.pop_back();
  EXPECT_FALSE(risk_with(1));
}

TEST(Provenance, KeyFollowsTheContentsAndTheKeyedSettingsAlone) {
  const test::TempDir files;
  const auto key_of = [&](const char* name, const std::string& contents, TextPairs keyed, TextPairs unkeyed = {}) {
    EXPECT_TRUE(os::write_file(files / name, contents));
    return provenance_key({"1.0", "2026-01-01", name, keyed, unkeyed, sampled_fingerprint(files / name).value()});
  };
  for (const size_t size : {100, 5 << 20}) {
    const std::string contents(size, 'x');
    const uint64_t key = key_of("a", contents, {{"p", "1"}, {"q", "2"}});
    EXPECT_EQ(key, key_of("b", contents, {{"q", "2"}, {"p", "1"}}, {{"r", "3"}}));
    EXPECT_NE(key, key_of("a", contents, {{"p", "1"}, {"q", "3"}}));
    EXPECT_NE(key, key_of("a", contents.substr(1) + 'y', {{"p", "1"}, {"q", "2"}}));
  }
}

TEST(HtmlReport, EscapesEveryText) {
  const std::string markup = "<script a='\"'>&";
  const std::string html = write_html_report(
      {.title = markup,
       .client = markup,
       .date = markup,
       .sections = {ReviewSection{markup, markup}, VolumeSection{markup}, ReportSection{markup, {{markup, markup}}},
                    FigureSection{markup, {{markup}}}, ReportNote{markup}},
       .provenance = {markup, markup, markup, {{markup, markup}}}});
  EXPECT_THAT(html, Not(HasSubstr("<script")));
  EXPECT_THAT(html, HasSubstr("<title>&lt;script a=&#39;&quot;&#39;&gt;&amp; — QEB report</title>"));
}

}  // namespace
}  // namespace qeb
