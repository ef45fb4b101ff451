#include "app/graph/graph.h"

#include <random>

#include "app/graph/diagram.h"
#include "app/meshing/convert.h"
#include "app/placing/alignment.h"
#include "app/placing/placing.h"
#include "app/review/review.h"
#include "app/scene/layers.h"
#include "app/view/picking.h"
#include "core/shapes.h"
#include "os/file.h"
#include "support/building.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb {
namespace {

using test::building;
using test::must;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

constexpr const char* kGraphEntry = "☰  Scene graph & spaces…";

PointCloud cloud_of(const std::vector<Vec3>& points) {
  return test::make_cloud(points.size(), [&](size_t i) { return points[i]; });
}

class GraphWindowTest : public test::UiTest {
 protected:
  // Makes the scene's components, its graph from them, and opens the window.
  void open_graph_window() {
    ui.choose({"Process", kGraphEntry});
    finish_jobs();
    close_review_grid(app);
    ui.choose({"Process", kGraphEntry});
  }

  SceneGraphView& view() { return app.scene.graph->view; }
  const SceneGraph& graph() { return app.scene.graph->built.value().graph; }
};

class GraphTest : public GraphWindowTest {
 protected:
  GraphTest() {
    show_cloud(cloud_of(building()));
    open_graph_window();
  }
};

TEST(GraphDiagram, PartsNodesUnlessThereAreTooMany) {
  EXPECT_EQ(lay_out_nodes({{7, 9}}), std::vector{Vec2(0.5f)});
  EXPECT_EQ(lay_out_nodes({{0, 0}, {0, 4}}), (std::vector<Vec2>{{0.5f, 1}, {0.5f, 0}})) << "north is up";
  const auto pair = lay_out_nodes({{1, 1}, {1, 1}});
  EXPECT_NEAR(pair[1].y - pair[0].y, 0.02, 1e-6);
  EXPECT_THAT(lay_out_nodes(std::vector(kMaxDiagramNodes + 1, Vec2(1))), testing::Each(Vec2(0.5f)));
}

TEST_F(GraphTest, RoomsArePickedFlownToRankedAndOpened) {
  EXPECT_THAT(status(), EndsWith("4 rooms and 0 open spaces."));
  const gui::Rect frame = ui.item("Diagram").rect;
  const Vec2 room = frame.centre() + (view().diagram->places[2] - 0.5f) * (frame.height() - 2 * kDiagramMarginPoints);
  ui.click_at(room);
  EXPECT_EQ(view().selected_node, 2u);
  EXPECT_EQ(app.view.camera.target, graph().spaces[2].centroid);
  ui.click("find similar");
  EXPECT_EQ(status(), "3 most similar, nearest first — ringed in the graph.");
  EXPECT_TRUE(ui.shows_text_containing("most alike: Room "));

  ui.scroll_at(room, 5);
  EXPECT_GT(view().zoom, 1);
  ui.double_click_at(room);
  EXPECT_EQ(view().level, GraphLevel::Objects);
  EXPECT_EQ(view().diagram->nodes, graph().spaces[2].members);
  ui.click("Stop showing only one space's contents");
  EXPECT_EQ(view().diagram->nodes.size(), graph().objects.size());

  ui.choose({"Spaces", "over the 3-D scene"});
  view().open = false;
  frame_scene(app);
  ui.settle();
  const Vec2 overlaid = ScreenProjection(app).project(graph().spaces[1].centroid).value();
  ui.click_at(overlaid + Vec2(15, 0));
  EXPECT_FALSE(view().selected_node);
  ui.click_at(overlaid + Vec2(13, 0));
  EXPECT_EQ(view().selected_node, 1u);

  // The floor plan fills the selected room brighter, so a click there selects one too.
  ui.choose({"2D sections & floor plans", "Floor plan", "View 2D"});
  ASSERT_TRUE(app.view.camera.orthographic());
  ui.click_at(ScreenProjection(app).project(graph().spaces[3].centroid).value());
  EXPECT_EQ(view().selected_node, 3u);
}

TEST_F(GraphTest, ANewSceneClosesTheWindowButKeepsTheOverlayOverTheScene) {
  ui.choose({"Spaces", "over the 3-D scene"});
  show_cloud(cloud_of(building()), "next");
  EXPECT_FALSE(view().open);
  EXPECT_FALSE(app.scene.graph->built);
  EXPECT_TRUE(view().scene_overlay);
  EXPECT_TRUE(view().plan_overlay);
}

TEST_F(GraphTest, IsReusedUntilTheComponentsChange) {
  app.messages.status("unchanged");
  ui.choose({"Process", kGraphEntry});
  EXPECT_EQ(status(), "unchanged");

  const size_t objects = graph().objects.size();
  app.scene.labels.set_classes(share(std::vector<uint8_t>(app.scene.point_count(), indoor_class::Wall)));
  ui.settle();
  ui.click({grouping_source_name(app.scene, {GroupingSource::Kind::Classes}), "Scene Graph"});
  finish_jobs();
  EXPECT_THAT(status(), StartsWith("Scene graph: "));
  EXPECT_LT(graph().objects.size(), objects);
}

TEST_F(GraphTest, SavedSpacesComeBackOnceWithTheirOwnIds) {
  SavedSpaces saved{graph().storeys, graph().spaces, {{.a = 100, .b = 101}, {.a = 100, .b = 103}}};
  for (Space& space : saved.spaces) space.id += 100;
  saved.spaces[0].name = "Kitchen";
  saved.spaces[3].outline.front().resize(2);
  app.scene.graph->saved_spaces = saved;
  ASSERT_TRUE(build_scene_graph(app, {}));
  EXPECT_THAT(status(), EndsWith(" 3 restored from the project, names and all."));
  EXPECT_THAT(describe_scene_object(app, 0), AllOf(StartsWith("Kitchen · room"), HasSubstr("1 door ·")));

  select_graph_node(view(), 0);
  ui.settle();
  ui.click("show contents");
  EXPECT_TRUE(ui.shows("show the whole scene  (in Kitchen)"));
  ASSERT_TRUE(build_scene_graph(app, {}));
  EXPECT_THAT(status(), EndsWith("4 rooms and 0 open spaces."));
}

TEST_F(GraphTest, ATurnedSurveyMatchesListsTheEnlargedRoomAndSeedsARegistration) {
  // Sampled afresh, as a second survey would be.
  constexpr float kLaterSpacing = 0.066f;
  std::vector<Vec3> later = building(1, kLaterSpacing);
  for (Vec3& point : later) point = {30 - point.y, point.x + 5, point.z};
  add_comparison_layer(app, must(make_dataset("later", cloud_of(later))), "later", {});
  ui.settle();
  ui.click("compare a layer, room by room");
  EXPECT_THAT(status(), AllOf(StartsWith("later vs this scene · 4 rooms matched"), EndsWith("0 gone · 0 new")));
  ASSERT_EQ(view().comparison_rows.size(), 4u);
  EXPECT_EQ(view().comparison_rows[0].name, std::ranges::max(graph().spaces, {}, &Space::area).name);
  EXPECT_NEAR(view().comparison_rows[0].d_area, -5.5, 1);

  ui.click("⌖  align a layer by its graph");
  ui.click("Align");
  finish_jobs();
  EXPECT_TRUE(ui.shows("from the scene graph"));
  ui.click("Apply");
  const Bounds placed = bounds_of(app.scene.comparison_layers[0].store->points.slice());
  const Bounds unturned = bounds_of(building(1, kLaterSpacing));
  EXPECT_LT(glm::distance(placed.min, unturned.min), 0.003);
  EXPECT_LT(glm::distance(placed.max, unturned.max), 0.003);
}

TEST_F(GraphTest, AnotherPlaceIsNotCompared) {
  view().comparison_summary = "earlier";
  add_comparison_layer(app, must(make_dataset("shed", cloud_of(test::Shapes().room({}, {4, 3, 2.5f}).points))), "shed",
                       {});
  compare_layer_rooms(app);
  EXPECT_THAT(status(), StartsWith("shed could not be matched to this scene — 0 of its 1 rooms agreed"));
  EXPECT_EQ(view().comparison_summary, "");
}

TEST_F(GraphTest, AllFourExportsAreWritten) {
  const std::array<const char*, 3> cases[] = {{"plan…", "floor_plan.html", "<p>4 enclosed, 0 open · 3 openings</p>"},
                                              {"CSV…", "scene_spaces.csv", "id,name,kind,storey,area_m2"},
                                              {"GraphML…", "scene_graph.graphml", "<node id=\"s3\">"},
                                              {"JSON…", "scene_graph.json", "\"name\": \"Room 4\""}};
  for (const auto& [button, name, content] : cases) {
    ui.dialog_answers = {files / name};
    ui.click(button);
    EXPECT_EQ(ui.dialogs_shown.back().default_name, name);
    EXPECT_THAT(must(os::read_file(files / name)), HasSubstr(content));
  }
  ui.dialog_answers = {files / "missing" / "plan.html"};
  ui.click("plan…");
  EXPECT_THAT(status(), StartsWith("Export failed: "));
}

TEST_F(GraphWindowTest, TwinFlatsThatNothingTellsApartAreComparedOnceTheSurveyIsAligned) {
  show_cloud(cloud_of(test::twin_flats(false)));
  open_graph_window();
  // Sampled afresh, as a second survey would be.
  std::vector<Vec3> later = test::twin_flats(false, 0.066f);
  for (Vec3& point : later) point = {30 - point.y, point.x + 5, point.z};
  add_comparison_layer(app, must(make_dataset("later", cloud_of(later))), "later", {});
  view().comparison_summary = "earlier";
  ui.settle();
  ui.click("compare a layer, room by room");
  EXPECT_THAT(status(), StartsWith("later matches this scene in 2 ways — its rooms repeat"));
  EXPECT_TRUE(view().comparison_rows.empty() && view().comparison_summary.empty());

  ui.click("⌖  align a layer by its graph");
  ui.click("Align");
  EXPECT_EQ(status(), "Registering later, starting from each of the 2 scene-graph matches…");
  EXPECT_THAT(app.messages.notice.value().text, HasSubstr("match the primary's in 2 ways"));
  finish_jobs();
  EXPECT_TRUE(ui.shows("from the scene graph, one of its 2 readings, which fit alike"));
  ui.click("Apply");
  EXPECT_FALSE(app.messages.notice);
  ui.click("compare a layer, room by room");
  EXPECT_THAT(status(), AllOf(StartsWith(fmt::format("later vs this scene · {} rooms matched", graph().spaces.size())),
                              EndsWith("0 gone · 0 new")));
}

// A model converted into a cloud, against a copy of every other of its points that is turned, shifted and shaken as a
// second survey of the unchanged building would be.
class ConvertedModelTest : public GraphWindowTest {
 protected:
  static constexpr double kShakeMetres = 0.003;

  void show_model(const fs::path& path) {
    open_file(path);
    convert_to_point_cloud(app, 0);
    open_graph_window();
  }

  // The layer is the scene's cloud turned by `turn` about the world's origin, then shifted by `shift`.
  void add_survey(const glm::dquat& turn, DVec3 shift) {
    const DVec3 origin = app.scene.scene_origin;
    std::mt19937 random(25);
    std::normal_distribution<double> shake(0, kShakeMetres);
    PointCloud copy{{.origin = origin}};
    const Points points = app.scene.store->points.slice();
    for (size_t i = 0; i < points.size(); i += 2) {
      const DVec3 moved =
          turn * (origin + DVec3(points[i].pos)) + shift + DVec3(shake(random), shake(random), shake(random));
      copy.points.push_back({Vec3(moved - origin), points[i].color});
    }
    copy.set_bounds(bounds_of(copy.points));
    add_comparison_layer(app, must(make_dataset("survey", std::move(copy))), "survey", {});
    app.scene.placing->align_layer = app.scene.comparison_layers.size() - 1;
    ui.settle();
  }
};

TEST_F(ConvertedModelTest, corpus_AHouseOfTwinFlatsMatchesItsTurnedSecondSurveyRoomForRoom) {
  const auto corpus = test::corpus_directory();
  if (!corpus || !fs::exists(*corpus / "ifc/duplex.ifc")) GTEST_SKIP() << "no duplex model";
  show_model(*corpus / "ifc/duplex.ifc");
  ASSERT_GE(graph().spaces.size(), 3u);
  const DVec3 shift(3, -2, 0);
  for (const double degrees : {90, 30, 180}) {
    const glm::dquat turn = glm::angleAxis(glm::radians(degrees), DVec3(0, 0, 1));
    add_survey(turn, shift);
    ui.click("compare a layer, room by room");
    EXPECT_THAT(status(),
                AllOf(StartsWith(fmt::format("survey vs this scene · {} rooms matched", graph().spaces.size())),
                      EndsWith("0 gone · 0 new")))
        << degrees;

    ui.click("⌖  align a layer by its graph");
    ui.click("Align");
    finish_jobs();
    // Back onto the scene: x ↦ turn⁻¹ (x + origin − shift) − origin, in the scene's coordinates.
    const DVec3 origin = app.scene.scene_origin;
    const DVec3 translation = glm::inverse(turn) * (origin - shift) - origin;
    const auto& found = app.scene.placing->pending_alignment;
    ASSERT_TRUE(found) << degrees << status();
    EXPECT_TRUE(found->check.trusted()) << degrees << alignment_doubt(found->check);
    EXPECT_NEAR(std::remainder(to_degrees(2 * std::atan2(found->rotation.z, found->rotation.w)) + degrees, 360.0), 0, 1)
        << degrees;
    EXPECT_LT(glm::distance(DVec3(found->translation), translation), 0.1) << degrees;
    ui.click("Discard");
    app.windows.align = false;
  }
}

}  // namespace
}  // namespace qeb
