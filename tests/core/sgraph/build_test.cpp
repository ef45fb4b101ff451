#include "core/sgraph/build.h"

#include <gmock/gmock.h>

#include "core/demo/demo_scene.h"
#include "core/primitives/decompose.h"
#include "core/segment/up_frame.h"
#include "core/sgraph/match.h"
#include "core/sgraph/rings.h"
#include "core/sgraph/storeys.h"
#include "core/shapes.h"
#include "core/store/unpack.h"
#include "support/building.h"

namespace qeb {
namespace {

using test::kStoreyMetres;
using test::three_rooms;
using test::twin_flats;
using testing::ElementsAre;
using testing::FloatNear;

std::vector<Vec3> turned(std::vector<Vec3> points, float degrees, Vec3 shift = {}) {
  for (Vec3& point : points) point = glm::angleAxis(to_radians(degrees), kZUp) * point + shift;
  return points;
}

GraphMatch match_of(const SceneGraph& first, const SceneGraph& second) {
  return match_sgraphs(first, sgraph_descriptors(first).spaces, second, sgraph_descriptors(second).spaces);
}

SceneGraph graph_of(Positions points, std::span<const uint8_t> classes = {}, size_t class_count = 0) {
  Progress progress;
  return build_sgraph(decompose_primitives(points, kZUp, {}, progress).value(), points, classes, class_count, {},
                      progress);
}

std::vector<float> sorted_areas(const SceneGraph& graph) {
  std::vector<float> areas;
  for (const Space& space : graph.spaces) areas.push_back(space.area);
  std::ranges::sort(areas);
  return areas;
}

TEST(SceneGraph, TheDemoRoomIsOneRoomOnOneStorey) {
  const SceneGraph graph = graph_of(positions_of(generate_demo_cloud(DemoScene::IndoorRoom).points));
  EXPECT_EQ(graph.storeys.size(), 1u);
  ASSERT_THAT(sorted_areas(graph), ElementsAre(FloatNear(44, 1)));
  EXPECT_EQ(graph.spaces[0].name, "Room 1");
  EXPECT_GT(graph.spaces[0].outline.size(), 1u) << "the column is a hole";
}

TEST(SceneGraph, DoorwaysDivideRoomsHoweverTheyAreTurned) {
  for (const float degrees : {0, 30}) {
    const SceneGraph graph = graph_of(turned(three_rooms(), degrees));
    EXPECT_THAT(sorted_areas(graph),
                ElementsAre(FloatNear(14.4f, 0.8f), FloatNear(18.5f, 0.8f), FloatNear(21.8f, 0.8f)))
        << degrees;
    ASSERT_EQ(graph.links.size(), 2u);
    for (const SpaceLink& link : graph.links) EXPECT_NEAR(link.width, 0.9, 0.25);
    for (const Space& space : graph.spaces) {
      for (const uint32_t member : space.members) EXPECT_EQ(graph.objects[member].space, static_cast<int>(space.id));
    }
  }
  EXPECT_EQ(graph_of(three_rooms(3)).spaces.size(), 1u);
}

TEST(SceneGraph, StackedFloorsAreStoreysAndWallsWithoutACeilingEncloseOpenAreas) {
  const SceneGraph stacked = graph_of(three_rooms(0.9f, 2));
  EXPECT_EQ(stacked.storeys.size(), 2u);
  ASSERT_EQ(stacked.spaces.size(), 6u);
  EXPECT_EQ(stacked.spaces[5].name, "Room 6");
  EXPECT_EQ(stacked.spaces[5].storey, 1u);

  const auto roofless = three_rooms(0.9f, 1, false);
  SceneGraph yard{.storeys = {{0, 3.5f}}, .frame = {.cell = 0.18f}};
  sgraph_storeys(yard, roofless, {}, Progress());
  ASSERT_GE(yard.spaces.size(), 3u);
  EXPECT_EQ(yard.spaces[2].name, "Open 3");
}

TEST(SceneGraph, SlabsMakeStoreysOnlyAtRoomHeights) {
  const auto storeys_for = [](float upper) {
    auto points = test::Shapes{0.25f}.level({}, {4, 4}).level({0, 0, upper}, {4, 4}).points;
    points.push_back(Vec3(kNan));
    return find_storeys(points, {.floor = -1, .ceiling = 1});
  };
  EXPECT_THAT(storeys_for(1.9f), ElementsAre(Storey{-1, 1}));
  EXPECT_THAT(storeys_for(13), ElementsAre(Storey{-1, 1}));
  EXPECT_NEAR(storeys_for(10).at(0).ceiling, 10, 0.15);
}

TEST(SceneGraph, ObjectsHaveClassesAndRelations) {
  auto points = test::Shapes{0.06f}.room({}, {5, 4, 3}).level({9, 0, 1.5f}, {1, 1}).points;
  const auto classes = parallel_map(points.size(), [&](size_t i) -> uint8_t { return points[i].z == 0 ? 1 : 200; });
  const SceneGraph graph = graph_of(points, classes, 4);
  const auto object_at = [&](Vec3 place) {
    return std::ranges::min(graph.objects, {}, [&](const GraphObject& o) { return glm::distance(o.centroid, place); });
  };
  const auto related = [&](Vec3 source, RelationKind kind, Vec3 target) {
    return std::ranges::any_of(graph.relations, [&](const Relation& r) {
      return r.source == object_at(source).id && r.target == object_at(target).id && r.kind == kind;
    });
  };
  const Vec3 floor(2.5f, 2, 0), ceiling(2.5f, 2, 3), wall(5, 2, 1.5f), shelf(9.5f, 0.5f, 1.5f);
  EXPECT_EQ(object_at(floor).class_id, 1);
  EXPECT_EQ(object_at(wall).class_id, 3);
  EXPECT_NEAR(object_at(wall).extent_m[1], 3, 0.2);
  EXPECT_EQ(object_at(shelf).space, GraphObject::kNoSpace);
  EXPECT_TRUE(related(floor, RelationKind::Supports, wall));
  EXPECT_TRUE(related(ceiling, RelationKind::Covers, wall));
  EXPECT_TRUE(related(shelf, RelationKind::Near, wall));
}

TEST(SceneGraph, RestoredSpacesKeepTheirIdsAndTheSmallestWins) {
  const auto square = [](uint32_t id, float side) {
    return Space{.outline = {{{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}}},
                 .members = {9},
                 .id = id,
                 .centroid = {side / 2, side / 2, 0},
                 .ceiling = 3,
                 .area = side * side,
                 .perimeter = 4 * side};
  };
  SceneGraph graph{.objects = {{.id = 0, .centroid = {1, 1, 1}},
                               {.id = 1, .centroid = {4, 4, 1}},
                               {.id = 2, .centroid = {1, 1, 3.6f}, .space = 0}},
                   .storeys = {{0, 3}}};
  restore_spaces(graph, {square(7, 5), square(4, 2)}, {{7, 4, 0.9f}}, {});
  EXPECT_EQ(graph.storeys.size(), 1u);
  EXPECT_THAT(graph.spaces[0].members, ElementsAre(1));
  EXPECT_EQ(graph.objects[0].space, 4);
  EXPECT_EQ(graph.objects[2].space, GraphObject::kNoSpace);

  const auto restored = sgraph_descriptors(graph).spaces;
  EXPECT_FLOAT_EQ(restored[0].values[1], kPi / 4);
  EXPECT_NEAR(restored[0].values[10], 0.5, 0.01);
  EXPECT_FLOAT_EQ(restored[0].values[17], std::sqrt(0.5f));
  restore_spaces(graph, {square(0, 5), square(1, 2)}, {{0, 1, 0.9f}}, {});
  EXPECT_EQ(sgraph_descriptors(graph).spaces[0].wl, restored[0].wl);
  EXPECT_EQ(nearest_descriptors(restored, 0, 8).at(0).position, 1u);
  EXPECT_TRUE(nearest_descriptors(restored, 2, 8).empty());
}

TEST(SceneGraph, RingsThatMeetAtACornerStayApart) {
  PlanEdges edges;
  for (const int at : {0, 1}) {
    const PlanCorner corners[] = {{at, at}, {at + 1, at}, {at + 1, at + 1}, {at, at + 1}};
    for (int i = 0; i < 4; ++i) push_to_plan_cell(corners[i], corners[(i + 1) % 4], edges);
  }
  const auto rings = trace_rings(edges);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(ring_area(rings[1]), 1);
}

TEST(SceneGraph, MatchingATurnedCopyGivesBackTheMotionAndTheChanges) {
  const Vec3 shift(20, -7, 0);
  const SceneGraph first = graph_of(three_rooms());
  SceneGraph second = graph_of(turned(three_rooms(), 125, shift));
  const auto descriptors = sgraph_descriptors(first).spaces;
  const GraphMatch match = match_sgraphs(first, descriptors, second, sgraph_descriptors(second).spaces);
  ASSERT_TRUE(match.accepted);
  EXPECT_EQ(match.inliers, 3u);
  EXPECT_NEAR(to_degrees(glm::roll(match.rotation)), 125, 1);
  EXPECT_LT(glm::distance(match.translation, shift), 0.25f);

  const GraphMatch too_few = match_sgraphs(first, descriptors, first, descriptors, {.min_matches = 4});
  EXPECT_TRUE(!too_few.accepted && too_few.matches.size() == 3);
  EXPECT_TRUE(match_sgraphs(first, descriptors, second, {}).matches.empty());

  second.spaces.push_back({.name = "Annex", .id = 8, .area = 9});
  const auto changes = compare_spaces(first, second, match);
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_TRUE(changes[0].name == "Annex" && !changes[0].first_id && changes[0].d_area == 9);
  EXPECT_LT(std::abs(changes[1].d_area), 1.5f);
}

TEST(SceneGraph, ARepeatedBuildingIsReadFirstByWhatDiffersInsideItsRooms) {
  const Vec3 shift(20, -7, 0);
  for (const float degrees : {90.0f, 180.0f}) {
    const SceneGraph first = graph_of(twin_flats(true));
    const SceneGraph second = graph_of(turned(twin_flats(true), degrees, shift));
    const GraphMatch match = match_of(first, second);
    ASSERT_TRUE(match.accepted) << degrees;
    EXPECT_EQ(match.inliers, first.spaces.size()) << degrees;
    EXPECT_NEAR(std::remainder(to_degrees(glm::roll(match.rotation)) - degrees, 360.0f), 0, 1) << degrees;
    EXPECT_LT(glm::distance(match.translation, shift), 0.25f) << degrees;
  }
}

TEST(SceneGraph, ABuildingThatRepeatsExactlyIsAmbiguousUnlessItLiesInPlace) {
  const SceneGraph first = graph_of(twin_flats(false));
  const GraphMatch turned_copy = match_of(first, graph_of(turned(twin_flats(false), 90, {20, -7, 0})));
  ASSERT_TRUE(turned_copy.accepted);
  ASSERT_EQ(turned_copy.rivals.size(), 1u);
  const float readings[] = {to_degrees(glm::roll(turned_copy.rotation)),
                            to_degrees(glm::roll(turned_copy.rivals[0].rotation))};
  EXPECT_NEAR(std::abs(std::remainder(readings[0] - readings[1], 360.0f)), 180, 1);

  const Vec3 nudge(0.3f, -0.2f, 0);
  const GraphMatch in_place = match_of(first, graph_of(turned(twin_flats(false), 2, nudge)));
  EXPECT_TRUE(in_place.accepted && in_place.rivals.empty());
  EXPECT_NEAR(to_degrees(glm::roll(in_place.rotation)), 2, 1);
  EXPECT_LT(glm::distance(in_place.translation, nudge), 0.25f);
}

TEST(SceneGraph, BothFacesOfAThickSlabHoldItsLevelWhicheverGathersMorePoints) {
  // The underside of a 0.4 m slab at 2.8 m and its top, a little larger or smaller or straddling two layers.
  const auto storeys_with = [](float top_depth, bool two_layers) {
    test::Shapes shapes{0.1f};
    shapes.level({}, {10, 6}).level({0, 0, 2.8f}, {10, 6}).level({0, 0, 3.2f}, {10, top_depth});
    if (two_layers) shapes.level({0, 0, 3.21f}, {10, top_depth});
    shapes.level({0, 0, 6}, {10, 6});
    return find_storeys(shapes.points, {.floor = 0, .ceiling = 6});
  };
  const auto reference = storeys_with(6, false);
  ASSERT_EQ(reference.size(), 2u);
  EXPECT_GT(reference[0].ceiling, 2.8f);
  EXPECT_LT(reference[0].ceiling, 3.2f);
  for (const auto& [depth, two_layers] : {std::pair(6.2f, false), std::pair(5.8f, false), std::pair(6.0f, true)}) {
    const auto storeys = storeys_with(depth, two_layers);
    ASSERT_EQ(storeys.size(), 2u) << depth;
    EXPECT_NEAR(storeys[0].ceiling, reference[0].ceiling, 0.05) << depth << two_layers;
    EXPECT_EQ(storeys[1].floor, storeys[0].ceiling);
  }
}

}  // namespace
}  // namespace qeb
