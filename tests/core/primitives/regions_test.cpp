#include "core/primitives/regions.h"

#include <gmock/gmock.h>

#include "core/segment/up_frame.h"
#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

Regions grow(Positions points) {
  auto work = build_prim_working_set(points, kZUp, {}, Progress()).value();
  return grow_regions(work, compute_rep_geometry(work));
}

TEST(Regions, AStepJoinsTheRegionOnlyWithinThePlaneTolerance) {
  // The tolerance is a quarter of the 0.12 m cell.
  for (const auto& [step, regions] : {std::pair{0.02f, 1u}, {0.05f, 2u}}) {
    const auto points = test::Shapes().level({}, {3, 3}).level({3, 0, step}, {3, 3}).points;
    EXPECT_EQ(grow(points).moments.size(), regions) << step;
  }
}

TEST(Regions, EdgesCountTouchingPairsStrongestFirstAndMergesNeedEnoughOfThem) {
  const std::vector<uint32_t> region_of_rep = {0, 0, 1, 2, 2, 3};
  IndexLists adjacency{{0, 2, 3, 6, 8, 10, 12}, {2, 3, 2, 0, 1, 5, 0, 4, 3, 5, 2, 4}};
  EXPECT_THAT(region_adjacency(region_of_rep, adjacency),
              ElementsAre(FieldsAre(0, 1, 2), FieldsAre(0, 2, 1), FieldsAre(1, 3, 1), FieldsAre(2, 3, 1)));

  PrimWorkingSet work;
  work.cell = 0.1f;
  Regions coplanar{{0, 1}};
  for (const float x : {0.0f, 1.0f}) {
    RegionMoments& moments = coplanar.moments.emplace_back();
    for (int i = 0; i < 10; ++i) moments.add(Vec3(x + i % 5 * 0.1f, i / 5 * 0.1f, 0), kZUp);
  }
  for (const auto& [contacts, merged] : {std::pair{2u, false}, {3u, true}}) {
    const auto roots = merge_regions(work, coplanar, std::vector<RegionEdge>{{0, 1, contacts}}, {});
    EXPECT_EQ(roots[1] == 0, merged) << contacts;
  }
}

}  // namespace
}  // namespace qeb
