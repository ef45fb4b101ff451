// The renderer's decisions that need no GPU.

#include <gmock/gmock.h>

#include <thread>

#include "render/layers/splat_sort.h"
#include "render/points/pool_slots.h"
#include "render/points/resident_points.h"
#include "render/uniforms.h"
#include "support/support.h"

namespace qeb {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

LodNode node(Vec3 centre, float radius, uint32_t first, uint32_t count, std::vector<int32_t> children = {}) {
  LodNode made{centre, radius, first, count};
  children.resize(8, LodNode::kNoChild);
  std::ranges::copy(children, made.children.begin());
  return made;
}

// The eye is at the origin, looking down -Z with a field of view of 90 degrees and a projection factor of 100.
LodSelection select(const std::vector<LodNode>& nodes, LodRules rules, const std::vector<uint32_t>& refined = {}) {
  const Mat4 projection = OrbitCamera{.fov_y = kPi / 2}.projection_matrix(1);
  return select_lod_nodes(nodes, {projection, Vec3(0), 100}, rules, refined);
}

std::vector<uint32_t> nodes_of(const LodSelection& selection) {
  std::vector<uint32_t> nodes;
  for (const DrawRange& range : selection.ranges) nodes.push_back(range.node);
  return nodes;
}

constexpr LodRules kRules{.point_budget = 1000, .split_px = 42, .sticky = true};

TEST(LodSelection, SpendsTheBudgetOnWhatIsLargestOnScreen) {
  const std::vector nodes{node({0, 0, -10}, 20, 0, 10, {1, 2, 3}), node({0, 0, -10}, 5, 10, 10, {4}),
                          node({0, 0, -10}, 6, 20, 0, {5}),        node({0, 0, 10}, 5, 20, 900),
                          node({0, 0, -10}, 1, 920, 30),           node({0, 0, -10}, 1, 950, 50)};
  const auto with_budget = [&](uint64_t budget, const std::vector<uint32_t>& refined = {}) {
    return select(nodes, {budget, 42, true}, refined);
  };
  EXPECT_THAT(nodes_of(with_budget(100)), ElementsAre(0, 1, 5, 4));
  EXPECT_EQ(with_budget(100).stats, (LodStats{.frontier = 2, .depth = 2}));
  EXPECT_THAT(nodes_of(with_budget(70)), ElementsAre(0, 1, 5));
  EXPECT_THAT(nodes_of(with_budget(70, {0, 1})), ElementsAre(0, 1, 4)) << "last frame's choice comes first";
  EXPECT_THAT(nodes_of(with_budget(69)), ElementsAre(0, 1, 4)) << "a smaller node may still fit";
  EXPECT_THAT(nodes_of(with_budget(0)), ElementsAre(0));
  EXPECT_EQ(with_budget(0).stats, (LodStats{.frontier = 1, .coarse = 1, .budget_hit = true}));

  const auto frontier = select(nodes, {100, 42, true, true});
  EXPECT_THAT(nodes_of(frontier), ElementsAre(5, 4));
  EXPECT_EQ(frontier.point_total, 80);
  EXPECT_THAT(frontier.refined, ElementsAre(0, 1, 2));
}

TEST(LodSelection, HysteresisHoldsDetailAndTheEdgeOfTheView) {
  const LodRules plain{1000, 42, false};
  const std::vector of_35_px{node({0, 0, -10}, 3.5f, 0, 1, {1}), node({0, 0, -10}, 1, 1, 1)};
  EXPECT_THAT(nodes_of(select(of_35_px, kRules)), ElementsAre(0));
  EXPECT_THAT(nodes_of(select(of_35_px, kRules, {0})), ElementsAre(0, 1));
  EXPECT_THAT(nodes_of(select(of_35_px, plain, {0})), ElementsAre(0));

  const std::vector just_outside{node({11.5f, 0, -10}, 1, 0, 1)};
  EXPECT_THAT(nodes_of(select(just_outside, kRules)), ElementsAre(0));
  EXPECT_THAT(nodes_of(select(just_outside, plain)), IsEmpty());
  EXPECT_THAT(nodes_of(select({}, kRules)), IsEmpty());
}

TEST(PointChunks, AreCutOnNodeStarts) {
  const std::vector nodes{node({}, 1, 70, 30), node({}, 1, 0, 40), node({}, 1, 40, 0), node({}, 1, 40, 30)};
  EXPECT_THAT(point_chunk_bounds(nodes, 100, 100), ElementsAre(0, 100));
  EXPECT_THAT(point_chunk_bounds(nodes, 100, 70), ElementsAre(0, 70, 100));
  EXPECT_THAT(point_chunk_bounds(nodes, 100, 0), ElementsAre(0, 40, 70, 100));
  EXPECT_THAT(point_chunk_bounds({}, 100, 10), ElementsAre(0, 100));
  EXPECT_EQ(max_points_per_buffer({.max_buffer_size = 16'399}), 0);
  EXPECT_EQ(max_points_per_buffer({.max_buffer_size = 256 << 20}), 16'776'192);
}

TEST(PoolLayout, StaysWithinNodesAndTheBufferLimit) {
  constexpr uint64_t kMib = 1 << 20;
  const auto slots = [](size_t nodes, uint32_t largest, uint64_t budget, uint64_t limit = UINT64_MAX) {
    return PoolLayout::plan(std::vector(nodes, node({}, 1, 0, largest)), budget, limit).slot_count;
  };
  EXPECT_EQ(slots(10'000, 60'000, 1536 * kMib), 1677);
  EXPECT_EQ(slots(20, 60'000, UINT64_MAX), 20);
  EXPECT_EQ(slots(10'000, 60'000, 0), 64);
  EXPECT_EQ(slots(10'000, 1, 16 * (uint64_t{1} << 32)), 10'000);
  EXPECT_EQ(slots(10'000, 60'000, 0, 10 * kMib), 10);
  EXPECT_EQ(slots(10'000, kMaxU32, 0, 4096 * kMib), 1);
}

TEST(PoolSlots, UploadBudgetFollowsTheFrameTime) {
  const std::tuple<uint32_t, float, uint32_t> cases[] = {{600'000, 0, 4'000'000},    {4'000'000, 23, 2'000'000},
                                                         {600'000, 23, 500'000},     {1'000'000, 12, 1'250'000},
                                                         {3'900'000, 12, 4'000'000}, {1'000'000, 17, 1'000'000}};
  for (const auto& [budget, frame_ms, next] : cases) EXPECT_EQ(adapt_upload_budget(budget, frame_ms), next);
}

std::vector<DrawRange> ranges(uint32_t first_node, uint32_t count) {
  std::vector<DrawRange> wanted;
  for (uint32_t i = first_node; i < first_node + count; ++i) wanted.push_back({i, i * 10, 10});
  return wanted;
}

TEST(PoolSlots, KeepsAtMostSixtyFourRequestsOutstanding) {
  PoolSlots slots(100, 100);
  EXPECT_EQ(slots.want(ranges(0, 65)).requests, ranges(0, 64));
  EXPECT_THAT(slots.want(ranges(0, 65)).requests, IsEmpty());
  EXPECT_EQ(slots.admit(7, 0), 0u);
  const auto demand = slots.want(ranges(0, 65));
  EXPECT_EQ(demand.requests, ranges(64, 1));
  EXPECT_THAT(demand.draws, ElementsAre(SlotDraw{0, 10}));
  EXPECT_EQ(demand.missing, 64);
}

TEST(PoolSlots, EvictsOnlyWhatHasGoneUnwantedForSixtyOneFrames) {
  PoolSlots slots(3, 2);
  slots.admit(0, 0);
  slots.admit(1, 0);
  EXPECT_TRUE(slots.want(ranges(0, 3)).settled) << "every slot is in use by this view";
  for (int frame = 0; frame < 60; ++frame) slots.begin_frame();
  slots.want(ranges(0, 1));
  EXPECT_EQ(slots.admit(2, 0), std::nullopt);
  slots.begin_frame();
  EXPECT_EQ(slots.admit(2, 0), 1u);
  EXPECT_EQ(slots.want(ranges(1, 1)).requests, ranges(1, 1));
}

TEST(PoolSlots, RecolouringRereadsAndDiscardsOlderReplies) {
  for (const bool hide_stale : {false, true}) {
    PoolSlots slots(2, 2);
    slots.want(ranges(0, 2));
    slots.admit(0, 0);
    slots.begin_generation(hide_stale);
    EXPECT_EQ(slots.admit(1, 0), std::nullopt);
    const auto demand = slots.want(ranges(0, 2));
    EXPECT_EQ(demand.requests, ranges(0, 2));
    EXPECT_EQ(demand.missing, hide_stale ? 2 : 1);
    EXPECT_EQ(slots.admit(0, 1), 0u);
    EXPECT_TRUE(slots.want(ranges(0, 1)).settled);
  }
}

TEST(SplatSorter, SortsBackToFrontAfterANoticeableMoveOrTurn) {
  auto sorter = SplatSorter::start({{0, 0, -1}, {0, 0, 5}, {0, 0, -10}}, {{0, 0, 0}, {100, 0, 0}});
  const auto order_after = [&](SortRequest view) {
    auto order = sorter.exchange(view);
    for (; sorter.is_sorting(); std::this_thread::yield()) order = sorter.exchange(view);
    return order;
  };
  const Vec3 down{0, 0, -1};
  EXPECT_EQ(order_after({{0, 0, 0}, down}), (SplatOrder{2, 0, 1}));
  EXPECT_FALSE(order_after({{0.95f, 0, 0}, glm::normalize(Vec3(0.02f, 0, -1))}));
  EXPECT_TRUE(order_after({{1.05f, 0, 0}, down}));
  EXPECT_TRUE(order_after({{1.05f, 0, 0}, glm::normalize(Vec3(0.03f, 0, -1))}));
  EXPECT_EQ(order_after({{0, 0, 0}, -down}), (SplatOrder{1, 0, 2}));
}

TEST(RenderScale, IsCappedByPixelsTextureSizeAndMemory) {
  struct Case {
    gpu::Size view;
    float asked;
    bool pressure;
    gpu::Size target;
  };
  const Case cases[] = {{{1920, 1080}, 2, false, {3840, 2160}},    {{1920, 1080}, 4, false, {4000, 2250}},
                        {{3840, 2160}, 2, false, {4000, 2250}},    {{6000, 500}, 2, false, {8192, 683}},
                        {{100, 100}, 9, false, {400, 400}},        {{1920, 1080}, 2, true, {1920, 1080}},
                        {{1920, 1080}, kNan, false, {1920, 1080}}, {{0, 0}, 1, false, {1, 1}}};
  for (const auto& [view, asked, pressure, target] : cases) {
    const FrameParams frame{.size_px = view, .render_scale = asked};
    EXPECT_EQ(at_render_scale(frame, render_scale_in_force(frame, 8192, pressure)).size_px, target) << view.width;
  }
  EXPECT_EQ(render_scale_in_force({.render_scale = 0.3f}, 8192, false), 0.55f);
}

TEST(RenderSettings, AreClampedAndFallBack) {
  const test::ScopedEnv max_px("QEB_SPLAT_MAX_PX", "0.5"), min_px("QEB_SPLAT_MIN_PX", "9"),
      fill("QEB_SPLAT_FILL", " 3"), split("QEB_SPLIT_PX", "1e3"), budget("QEB_LOD_BUDGET", "100"),
      sticky("QEB_LOD_STICKY", "false"), frontier("QEB_LOD_FRONTIER_ONLY", ""),
      gpu_budget("QEB_GPU_BUDGET_MB", "17592186044416");
  const auto settings = RenderSettings::from_environment();
  const auto globals = build_globals({.sprite_scale = 2}, settings);
  EXPECT_THAT((std::array{globals.sprite_max, globals.sprite_fill, globals.sprite_floor}), ElementsAre(2, 1, 2));
  EXPECT_EQ(settings.split_px, 512);
  EXPECT_EQ(settings.lod_budget, 250'000);
  EXPECT_TRUE(settings.lod_sticky);
  EXPECT_TRUE(lod_frontier_only());
  EXPECT_EQ(gpu_point_budget(), UINT64_MAX);
}

}  // namespace
}  // namespace qeb
