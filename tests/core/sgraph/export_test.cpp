#include "core/sgraph/export.h"

#include <gmock/gmock.h>
#include <pugixml.hpp>

#include "base/json.h"
#include "support/support.h"

namespace qeb {
namespace {

using testing::HasSubstr;

const std::string kHostile = "A<B & \"C\", \\\r\n\x01";

SceneGraph hostile_graph() {
  const Space room{.outline = {{{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}}},
                   .members = {0},
                   .name = kHostile,
                   .centroid = {2.5f, 2.5f, 0},
                   .area = 12.34567f,
                   .volume = kNan,
                   .inradius = kInfinity};
  return {.objects = {{.id = 0, .space = 0, .class_id = 0}, {.id = 1, .class_id = 1}},
          .relations = {{0, 1, 2, RelationKind::Supports}},
          .spaces = {room, {.id = 1, .storey = 1, .kind = SpaceKind::Open}},
          .links = {{0, 1, 0.9f, {5, 1, 0}}},
          .class_count = 2};
}

TEST(SceneGraphExport, JsonHasItsFixedLayout) {
  const SceneGraph graph{.objects = {{.points = 10,
                                      .centroid = {1, 2, 3},
                                      .extent_m = {1, 0.5f, 0.25f},
                                      .horizontality = 1,
                                      .above_floor_m = 0.5f}},
                         .storeys = {{0, 3}},
                         .frame = {.ceiling = 3, .storey = 3, .cell = 0.1f}};
  EXPECT_EQ(export_sgraph_json(graph, {}, {}, {}), R"({
  "frame": {"up": [0.00000, 0.00000, 1.00000], "floor": 0.0000, "ceiling": 3.0000, "storey": 3.0000, "cell": 0.1000},
  "storeys": [{"floor": 0.000, "ceiling": 3.000}],
  "spaces": [
  ],
  "links": [],
  "objects": [
    {"id": 0, "class": null, "points": 10, "centroid": [1.0000, 2.0000, 3.0000], "extent_m": [1.000, 0.500, 0.250], "horizontality": 1.000, "above_floor_m": 0.500, "space": null}
  ],
  "relations": [
  ]
}
)");
}

TEST(SceneGraphExport, JsonParsesWithHostileNamesAndNumbers) {
  const SceneGraph graph = hostile_graph();
  const Json json =
      test::must(parse_json(export_sgraph_json(graph, {500'000, 200, 10}, sgraph_descriptors(graph), {&kHostile, 1})));
  const Json& room = json["spaces"][0];
  EXPECT_EQ(room["name"], "A&lt;B &amp; &quot;C&quot;, \\\r\n\uFFFD");
  EXPECT_TRUE(room["volume_m3"].is_null() && room["inradius_m"].is_null());
  EXPECT_EQ(room["outline"][0][2], Json({500'005, 205}));
  EXPECT_EQ(room["class_mix"], Json({1, 0}));
  EXPECT_EQ(json["objects"][1]["class"], "object");
  EXPECT_EQ(json["objects"][1]["descriptor"][13], 1);
  EXPECT_EQ(json["relations"][0]["relation"], "supports");
}

TEST(SceneGraphExport, GraphMlIsWellFormedAndNumbersItsEdges) {
  const std::string text = export_graphml(hostile_graph(), {100, 0, 0}, {&kHostile, 1});
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(text.c_str()));
  EXPECT_EQ(text.find('\x01'), std::string::npos);
  EXPECT_EQ(document.select_nodes("/graphml/key").size(), 12u);
  EXPECT_EQ(document.select_nodes("/graphml/graph/node").size(), 4u);
  EXPECT_THAT(text, HasSubstr(R"(<data key="area">12.346</data><data key="volume">NaN</data><data key="x">102.5000<)"));
  EXPECT_THAT(text,
              HasSubstr(R"(<edge id="e1" source="s0" target="s1"><data key="rel">opening</data><data key="w">0.900<)"));
  EXPECT_THAT(text, HasSubstr(R"(<edge id="e2" source="s0" target="o0"><data key="rel">contains</data>)"));
}

TEST(SceneGraphExport, CsvKeepsAHostileNameInOneField) {
  const SceneGraph graph = hostile_graph();
  const std::string text =
      export_spaces_csv(graph, std::span<const Descriptor>(sgraph_descriptors(graph).spaces).first(1));
  EXPECT_EQ(std::ranges::count(text, '\n'), 2);
  EXPECT_EQ(std::ranges::count(text, ','), 2 * 26);
  EXPECT_THAT(
      text, HasSubstr("rel_near_or_radius_q8,wl1,wl2,wl3\n0,\"A<B & \"\"C\"\"; \\  \x01\",room,0,12.3457,NaN,1.0915"));
}

TEST(SceneGraphExport, ThePlanDrawsOneStoreyWithNorthUp) {
  const PlanSvg plan = export_plan_svg(hostile_graph(), 0, 28);
  EXPECT_EQ(Vec2(plan.width, plan.height), Vec2(180));
  EXPECT_TRUE(pugi::xml_document().load_string(("<svg>" + plan.svg + "</svg>").c_str()));
  EXPECT_THAT(plan.svg, HasSubstr(R"(<path d="M20.0,160.0 L160.0,160.0 L160.0,20.0 L20.0,20.0 Z " fill="#4a9eff")"));
  EXPECT_THAT(plan.svg, HasSubstr(R"(<text x="90.0" y="102.0")"));
  EXPECT_THAT(plan.svg, HasSubstr(R"(<circle cx="160.0" cy="132.0")"));
  EXPECT_EQ(export_plan_svg(hostile_graph(), 2, 28).width, 0);
}

}  // namespace
}  // namespace qeb
