#include "app/review/review.h"

#include "app/colour/point_colours.h"
#include "app/project/project.h"
#include "app/report/report_state.h"
#include "app/review/review_state.h"
#include "app/review/selection.h"
#include "app/review/vocabulary.h"
#include "app/scene/install.h"
#include "app/view/picking.h"
#include "core/demo/demo_scene.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb {
namespace {

using gui::character_key;
using gui::Key;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr size_t kSlabs = 16;
constexpr double kPause = 0.5;

// Level slabs that stand apart, four by four. Each is smaller and higher than the one before, so a slab's number is
// also its place in the grid. The "lot" column holds its row.
PointCloud slab_cloud() {
  std::vector<Vec3> positions;
  LargeVector<float> lots;
  for (size_t slab = 0; slab < kSlabs; ++slab) {
    const size_t side = 40 - slab;
    for (size_t i = 0; i < side * side; ++i) {
      const Vec2 across = Vec2(slab % 4, slab / 4) * 4.0f + Vec2(i % side, i / side) * 0.05f;
      positions.emplace_back(across, slab * 0.1f);
      lots.push_back(slab / 4 + 1);
    }
  }
  PointCloud cloud = test::make_cloud(positions.size(), [&](size_t i) { return positions[i]; });
  cloud.attributes = {{"lot", std::move(lots)}};
  return cloud;
}

class Review : public test::UiTest {
 protected:
  Review() { ui.window_size = {1440, 1400}; }

  void decompose() {
    ui.choose({"Process", "Decompose into Primitives"});
    finish_jobs();
  }

  void review_slabs() {
    show_cloud(slab_cloud());
    decompose();
    ASSERT_EQ(grid().size(), kSlabs);
  }

  ReviewGrid& grid() { return app.scene.review->grid.value(); }
  std::string tile(size_t slab) { return fmt::format("Component {}", grid().order.at(slab)); }
  Vec2 on_screen(size_t slab) {
    return ScreenProjection(app).project(grid().component(grid().order[slab]).centroid).value();
  }

  template <class Holds>
  std::vector<size_t> slabs_where(Holds holds) {
    std::vector<size_t> slabs;
    for (size_t slab = 0; slab < grid().size(); ++slab) {
      if (holds(slab)) slabs.push_back(slab);
    }
    return slabs;
  }

  std::vector<size_t> tiles() {
    return slabs_where([&](size_t slab) { return ui.shows(tile(slab)); });
  }
  std::vector<size_t> picks() {
    return slabs_where([&](size_t slab) { return grid().picked.contains(grid().order[slab]); });
  }

  // The slabs of which the 3D view draws a point.
  std::vector<size_t> drawn() {
    const PointColourFn colour_of = point_colour_source(app).colour_of;
    std::set<uint32_t> ids;
    for (uint32_t i = 0; i < app.scene.point_count(); ++i) {
      if (colour_of(i)) ids.insert(super_of_point(*grid().decomposition, i));
    }
    return slabs_where([&](size_t slab) { return ids.contains(grid().order[slab]); });
  }

  uint64_t points_of_class(uint8_t id) { return at_or(app.scene.labels.class_counts, id, 0); }

  void paint(size_t slab, char digit) {
    ui.press(character_key(digit));
    ui.click(tile(slab));
    ui.advance(kPause);
  }
};

TEST_F(Review, ThePanelCoversNeitherTheMeasureBarNorTheColourKey) {
  ui.window_size = {1440, 900};
  review_slabs();
  ui.click("Height");
  for (const char* resize : {"expand", "shrink"}) {
    ui.click(resize);
    const float panel_top = ui.item("close").rect.min.y;
    EXPECT_LT(ui.item("Measure").rect.max.y, panel_top);
    EXPECT_LT(ui.item("above the scene's lowest point").rect.max.y, panel_top);
  }

  for (const char* enlarge : {"layers", "by size & place", "expand"}) ui.click(enlarge);
  EXPECT_GT(ui.item("Measure").rect.min.y, app.view.viewport_min.y);
}

TEST_F(Review, OpensOverEverySourceOfTheDemoScenes) {
  for (const DemoScene demo : {DemoScene::IndoorRoom, DemoScene::FactoryPipework}) {
    SCOPED_TRACE(demo_menu_label(demo));
    open_demo_scene(app, demo, ui.now());
    finish_jobs();
    decompose();
    EXPECT_THAT(status(), HasSubstr("cylinders). Hover a tile to find it"));
    EXPECT_GT(grid().size(), 10u);
    EXPECT_EQ(grid().reviewed_count(), 0u);

    ui.click({"classification", "Review"});
    finish_jobs();
    EXPECT_THAT(status(), HasSubstr("components from classification"));
    EXPECT_EQ(std::ranges::count(grid().source_labels, kNoIndex), 0);
  }
}

TEST_F(Review, ASecondDecompositionOfAFileIsReadBackUnlessTheUpAxisChanged) {
  std::string rows;
  for (const PackedPoint& point : slab_cloud().points)
    rows += fmt::format("{} {} {}\n", point.pos.x, point.pos.y, point.pos.z);
  open_file(files.write("slabs.xyz", rows));
  const auto reloaded = HasSubstr("reloaded from this scan's sidecar");

  decompose();
  EXPECT_THAT(status(), AllOf(HasSubstr("16 components"), Not(reloaded)));
  EXPECT_THAT(files.names(), Contains("slabs.xyz.qebprim"));
  decompose();
  EXPECT_THAT(status(), AllOf(HasSubstr("16 components"), reloaded));

  set_up_axis(app, UpAxis::Y);
  decompose();
  EXPECT_THAT(status(), Not(reloaded));
}

TEST_F(Review, RegroupsBySegmentsAndClassesAndKeepsWhatWasJustPainted) {
  review_slabs();
  app.scene.labels.set_segments(share(std::vector<uint32_t>(app.scene.point_count(), 7)), 8);
  ui.press(character_key('3'));
  ui.click(tile(0));
  ui.click({"Segments", "Review"});
  finish_jobs();
  EXPECT_THAT(grid().source_labels, testing::Each(7u));
  EXPECT_EQ(points_of_class(3), 40u * 40);

  ui.click({"Classes", "Review"});
  finish_jobs();
  EXPECT_EQ(grid().source_labels[grid().order[0]], 3u);
  EXPECT_EQ(grid().reviewed_count(), 1u);
}

TEST_F(Review, PagesAndFiltersChangeTheTilesAndIsolateFollowsThem) {
  review_slabs();
  ui.click({"lot", "Review"});
  finish_jobs();
  EXPECT_EQ(tiles().size(), 12u);
  ui.press(Key::right);
  EXPECT_THAT(tiles(), ElementsAre(12, 13, 14, 15));
  EXPECT_EQ(drawn().size(), kSlabs);
  ui.click("expand");
  EXPECT_EQ(tiles().size(), kSlabs);

  ui.choose({"Refine: All", "By source label", "lot 2 (4)"});
  EXPECT_THAT(tiles(), ElementsAre(4, 5, 6, 7));
  EXPECT_EQ(drawn(), tiles());
  ui.click(tile(5));
  ui.click("hide labelled (1)");
  EXPECT_THAT(tiles(), ElementsAre(4, 6, 7));
  EXPECT_EQ(drawn(), tiles());
  ui.click("isolate");
  EXPECT_EQ(drawn().size(), kSlabs);

  ui.click("isolate");
  ui.click("close");
  EXPECT_EQ(drawn().size(), kSlabs);
  ui.click("Review components  (1 / 16 labelled)");
  EXPECT_THAT(tiles(), ElementsAre(4, 6, 7));
}

TEST_F(Review, PaintsReachThePointsOnceAfterAPauseAndLocksRefuseThem) {
  review_slabs();
  choose_active_class(app, 2);
  for (const size_t slab : {0, 1}) click_component(app, grid().order[slab], ui.now());
  ui.frame();
  EXPECT_EQ(app.scene.labels.class_labels, nullptr);
  ui.advance(kPause);
  EXPECT_EQ(points_of_class(2), 40u * 40 + 39 * 39);
  const auto applied = app.scene.labels.class_labels;
  ui.advance(kPause);
  EXPECT_EQ(app.scene.labels.class_labels, applied);

  ui.click("layers");
  ui.click({"lock", "", 2});
  paint(3, '2');
  EXPECT_THAT(status(), HasSubstr("is locked - unlock it to paint"));
  paint(0, '4');
  EXPECT_EQ(*app.scene.labels.class_labels, *applied);

  ui.click({"lock", "", 2});
  paint(0, '2');
  EXPECT_EQ(points_of_class(2), 39u * 39);
}

TEST_F(Review, ASaveTakesThePaintsThatStillWait) {
  std::string text;
  for (const auto& [pos, colour] : slab_cloud().points) text += fmt::format("{} {} {}\n", pos.x, pos.y, pos.z);
  open_file(files.write("slabs.xyz", text));
  decompose();
  choose_active_class(app, 2);
  click_component(app, grid().order[0], ui.now());
  save_project(app, files / "slabs.qeb");

  show_cloud(slab_cloud());
  ui.dialog_answers.push_back(files / "slabs.qeb");
  ui.press(character_key('O'), gui::kCtrl);
  finish_jobs();
  EXPECT_EQ(points_of_class(2), 40u * 40);
}

TEST_F(Review, UnsavedPaintsAskBeforeTheWindowCloses) {
  std::string text;
  for (const auto& [pos, colour] : slab_cloud().points) text += fmt::format("{} {} {}\n", pos.x, pos.y, pos.z);
  open_file(files.write("slabs.xyz", text));
  decompose();
  ui.dialog_answers.push_back(files / "slabs.qebproj");
  ui.press(character_key('S'), gui::kCtrl);
  for (const bool paused : {false, true}) {
    ui.press(character_key('2'));
    ui.click(tile(static_cast<size_t>(paused)));
    if (paused) ui.advance(kPause);
    ui.send({gui::event::CloseAsked{}});
    ui.settle();
    EXPECT_TRUE(ui.shows("Save the current analysis?")) << paused;
    ui.click("Cancel");
    EXPECT_FALSE(ui.last_frame().close_requested);
    ui.press(character_key('S'), gui::kCtrl);
  }
  ui.send({gui::event::CloseAsked{}});
  ui.settle();
  EXPECT_TRUE(ui.last_frame().close_requested) << "nothing is left unsaved";
}

TEST_F(Review, EveryWayOfPickingPicksWhatItShould) {
  review_slabs();
  ui.click(tile(2), gui::kCtrl);
  ui.click(tile(5), gui::kShift);
  EXPECT_THAT(picks(), ElementsAre(2, 3, 4, 5));
  ui.press(character_key('C'));

  app.view.camera.pitch = 1.5f;
  app.view.camera.distance *= 2;  // Clear of the panel.
  ui.settle();
  const Mat4 view_before = app.view.camera.view_matrix();
  const Vec2 margin(8);
  ui.click_at(on_screen(15), gui::kCtrl);
  EXPECT_THAT(picks(), ElementsAre(15));
  ui.drag({on_screen(10) - margin, on_screen(10), on_screen(10) + margin}, gui::kCtrl);
  EXPECT_THAT(picks(), ElementsAre(10, 15));

  // Round three slabs of the diagonal, toggling.
  const Vec2 along = glm::normalize(on_screen(15) - on_screen(5)) * 12.0f;
  const Vec2 aside(-along.y, along.x);
  ui.drag({on_screen(15) + along + aside, on_screen(15) + along - aside, on_screen(5) - along - aside,
           on_screen(5) - along + aside},
          {.shift = true, .alt = true});
  EXPECT_THAT(picks(), ElementsAre(5));
  EXPECT_EQ(app.view.camera.view_matrix(), view_before);
  ui.click("clear");

  ui.click("by size & place");
  ui.click("height band");
  ui.fill("height from", "0.25");
  ui.click("point count");
  ui.fill("points from", "1200");
  ui.click("select 3 matching");
  EXPECT_THAT(picks(), ElementsAre(3, 4, 5));
  ui.press(character_key('1'));
  ui.click("paint 3");
  ui.advance(kPause);
  EXPECT_EQ(points_of_class(1), 37u * 37 + 36 * 36 + 35 * 35);
  EXPECT_THAT(picks(), IsEmpty());
}

TEST_F(Review, ACtrlClickSelectsWhileMeasuringAndTheSectionCameraOnlyMovesTheView) {
  review_slabs();
  app.view.camera.pitch = 1.5f;
  app.view.camera.distance *= 2;  // Clear of the panel.
  ui.choose({"Measure", "Point"});
  ui.click_at(on_screen(15), gui::kCtrl);
  EXPECT_EQ(status(), "1 components selected.");
  EXPECT_TRUE(app.scene.measurement.a) << "the measure tool took the pick too";
  ui.click("clear");
  ui.click("Measure");

  ui.choose({"2D sections & floor plans", "Floor plan", "View 2D"});
  ASSERT_TRUE(app.view.camera.orthographic());
  const std::string before = status();
  ui.click_at(on_screen(15), gui::kCtrl);
  ui.click_at(on_screen(15), {}, gui::Button::secondary);
  ui.drag({on_screen(10) - Vec2(8), on_screen(10) + Vec2(8)}, gui::kCtrl);
  EXPECT_THAT(picks(), IsEmpty());
  EXPECT_FALSE(grid().focused);
  EXPECT_EQ(status(), before);
}

TEST_F(Review, PointsOfNoComponentStayInSightWhileTheGridHidesOthers) {
  review_slabs();
  // The last slab has no segment, so grouping by segments leaves its points out of every component.
  std::vector<uint32_t> segments = point_supers(*grid().decomposition);
  std::vector<uint32_t> outside;
  for (uint32_t i = 0; i < segments.size(); ++i) {
    if (segments[i] == grid().order[15]) outside.push_back(i);
  }
  for (const uint32_t i : outside) segments[i] = kNoIndex;
  app.scene.labels.set_segments(share(std::move(segments)), kSlabs);
  ui.settle();
  ui.click({"Segments", "Review"});
  finish_jobs();
  ASSERT_EQ(grid().size(), kSlabs - 1);

  paint(0, '2');
  ui.click("hide labelled (1)");
  const PointColourFn colour_of = point_colour_source(app).colour_of;
  uint32_t painted = 0;
  while (super_of_point(*grid().decomposition, painted) != grid().order[0]) ++painted;
  EXPECT_FALSE(colour_of(painted));
  for (const uint32_t i : outside) ASSERT_EQ(colour_of(i), Rgb8(60, 60, 66)) << i;
}

TEST_F(Review, ComponentsOfLabelsThatNoPointHasFailAndSaySo) {
  review_slabs();
  app.scene.labels.set_segments(share(std::vector<uint32_t>(app.scene.point_count(), kNoIndex)), 1);
  ui.settle();
  ui.click({"Segments", "Review"});
  finish_jobs();
  EXPECT_EQ(status(), "Decomposition failed: no point has both a finite position and a label.");
  EXPECT_EQ(app.messages.notice.value().text, status());
}

TEST_F(Review, ClassesAreAddedEditedHiddenSoloedAndRemoved) {
  review_slabs();
  const Taxonomy& taxonomy = app.settings.taxonomy;
  const uint8_t first_added = taxonomy.class_count();
  for (const auto& [name, slab] : {std::pair("Crate", 0), {"Pallet", 1}}) {
    ui.fill("New class", name);
    if (taxonomy.class_name(grid().active_class) != name) ui.click("+ add");
    ui.click(tile(slab));
  }
  paint(2, '1');

  ui.click("layers");
  ui.click({"Show or hide this class", "", 1});
  EXPECT_THAT(drawn(), testing::Not(testing::Contains(2)));
  ui.click({"solo", "", first_added});
  EXPECT_THAT(drawn(), ElementsAre(0));
  EXPECT_THAT(tiles(), ElementsAre(0));
  ui.click("show all");

  ui.click({"edit", "", 1});
  ui.fill("Class name", "Deck");
  app.scene.review->class_editor->colour = {1, 2, 3};
  ui.click("Apply");
  EXPECT_EQ(taxonomy.class_name(1), "Deck");
  EXPECT_EQ(taxonomy.class_colour(1), Rgb8(1, 2, 3));

  ui.choose({"remove…", "🗙  Crate"});
  EXPECT_EQ(taxonomy.class_name(first_added), "Pallet");
  EXPECT_EQ(points_of_class(first_added), 39u * 39);
  EXPECT_EQ(grid().classes[grid().order[0]], taxonomy.catch_all_class());
}

TEST_F(Review, TwoBaselineSwapsRestoreEverything) {
  review_slabs();
  paint(0, '1');
  ui.click("keep baseline");
  paint(1, '2');
  paint(2, '0' + grid().catch_all);  // Only its mark tells it from an untouched one.
  const auto labels = *app.scene.labels.class_labels;
  const auto classes = grid().classes;

  ui.click("↺ baseline");
  EXPECT_EQ(points_of_class(1), 40u * 40);
  EXPECT_EQ(points_of_class(2), 0u);
  ui.click("↺ baseline");
  EXPECT_EQ(*app.scene.labels.class_labels, labels);
  EXPECT_EQ(grid().classes, classes);
  EXPECT_EQ(grid().reviewed_count(), 3u);
}

TEST_F(Review, RemovingAClassKeepsAFilesOwnCodesAndTheMaterialTicksOfTheOthers) {
  constexpr uint8_t kBridgeDeck = 17;
  show_cloud(slab_cloud());
  app.scene.labels.set_classes(share(std::vector<uint8_t>(app.scene.point_count(), kBridgeDeck)));
  const uint8_t crate = app.settings.taxonomy.add_class("Crate").value();
  const uint8_t truck = app.settings.taxonomy.add_class("Truck").value();
  MaterialFlags& material = app.report->settings.material_flags;
  material.reset(truck);

  ASSERT_TRUE(remove_added_class(app, crate));
  EXPECT_EQ(points_of_class(kBridgeDeck), app.scene.point_count());
  EXPECT_EQ(material, MaterialFlags().set().reset(truck - 1));
}

TEST_F(Review, ARightClickInTheViewAimsEnterUntilItIsLetGo) {
  review_slabs();
  focus_component_at(app, on_screen(15));
  ui.settle();
  EXPECT_THAT(tiles(), testing::Contains(15));
  ui.press(character_key('2'));
  ui.press(Key::enter);
  EXPECT_EQ(grid().classes[grid().order[15]], 2);

  ui.press(character_key('C'));
  ui.press(Key::enter);
  EXPECT_EQ(grid().classes[grid().order[15]], 2);
}

TEST_F(Review, KeysWorkButNotWhileTypingAndEscapeStepsBack) {
  review_slabs();
  ui.press(character_key('4'));
  ui.hover(tile(1));
  ui.press(Key::enter);
  EXPECT_EQ(grid().classes[grid().order[1]], 4);
  ui.press(character_key('A'), gui::kCtrl);
  EXPECT_EQ(picks().size(), kSlabs);

  ui.click("New class");
  for (const Key key : {character_key('5'), character_key('C'), Key::right, Key::escape}) ui.press(key);
  EXPECT_EQ(grid().active_class, 4);
  EXPECT_EQ(grid().page, 0u);
  EXPECT_EQ(picks().size(), kSlabs);

  app.scene.labels.class_layers.solo = 4;
  ui.move_to(on_screen(15));
  ui.send({gui::event::ModifiersChanged{gui::kCtrl}, gui::event::ButtonChanged{gui::Button::primary, true}});
  ui.settle();
  ui.send({gui::event::PointerMoved{on_screen(15) + Vec2(40)}});
  ui.settle();
  ASSERT_TRUE(app.scene.review->gesture);
  ui.press(Key::escape, gui::kCtrl);
  EXPECT_EQ(status(), "Box cancelled.");
  ui.send({gui::event::ButtonChanged{gui::Button::primary, false}});
  EXPECT_THAT(picks(), ElementsAre(1));
  ui.press(Key::escape);
  EXPECT_THAT(picks(), IsEmpty());
  EXPECT_TRUE(app.scene.labels.class_layers.solo);
  ui.press(Key::escape);
  EXPECT_FALSE(app.scene.labels.class_layers.solo);
}

}  // namespace
}  // namespace qeb
