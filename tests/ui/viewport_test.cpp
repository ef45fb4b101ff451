// Moving through the 3D view with the pointer and the keys, and what floats over it.
#include "app/colour/point_colours.h"
#include "app/view/picking.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb::test {
namespace {

constexpr size_t kPoints = 27;

class ViewportTest : public UiTest {
 protected:
  // A lattice of points, whose second field holds 2, 5 or 6 by level.
  ViewportTest() {
    ui.window_size = {1000, 700};
    PointCloud cloud = make_cloud(kPoints, [](size_t i) { return Vec3(i % 3, i / 3 % 3 * 1.7f, i / 9 * 2.3f); });
    LargeVector<float> levels(kPoints);
    for (size_t i = 0; i < kPoints; ++i) levels[i] = std::array{2, 5, 6}[i / 9];
    cloud.attributes.push_back({"level", std::move(levels)});
    show_cloud(std::move(cloud));
    centre = ui.item("Viewport").rect.centre();
  }

  Vec2 on_screen(Vec3 point) { return ScreenProjection(app).project(point).value(); }

  void drag_right(gui::Modifiers modifiers = {}, gui::Button button = gui::Button::primary) {
    ui.drag({centre, centre + Vec2(20, 0), centre + Vec2(40, 0)}, modifiers, button);
  }

  const OrbitCamera& camera = app.view.camera;
  Vec2 centre{};
};

TEST_F(ViewportTest, DragsOrbitAndPanAndTheWheelZooms) {
  const OrbitCamera framed = camera;
  drag_right();
  EXPECT_NEAR(camera.yaw, framed.yaw - 0.4f, 1e-5);
  EXPECT_EQ(camera.target, framed.target);

  const std::pair<gui::Modifiers, gui::Button> pans[] = {
      {{}, gui::Button::secondary}, {{}, gui::Button::middle}, {gui::kShift, gui::Button::primary}};
  for (const auto& [modifiers, button] : pans) {
    const OrbitCamera before = camera;
    drag_right(modifiers, button);
    EXPECT_GT(on_screen(before.target).x, centre.x + 10) << "the scene follows the pointer";
    EXPECT_EQ(camera.yaw, before.yaw);
  }

  ui.scroll_at(ui.item("Inspector").rect.centre(), 1);
  EXPECT_EQ(camera.distance, framed.distance);
  ui.scroll_at(centre, 1);
  EXPECT_LT(camera.distance, framed.distance);
}

TEST_F(ViewportTest, ADoubleClickFocusesAndTheLayersNameFramesUnderAnotherUpAxis) {
  ui.choose({"Up axis", "Y up"});
  const OrbitCamera framed = camera;
  const Vec3 corner = app.scene.display_bounds().max;
  ui.double_click_at(on_screen(to_data(app.scene.up_axis, corner)));
  EXPECT_EQ(camera.target, corner);
  EXPECT_FLOAT_EQ(camera.distance, 0.4f * framed.distance);

  ui.click("cloud");
  EXPECT_EQ(camera, framed);
  EXPECT_LT(glm::distance(on_screen(app.scene.view_sphere.centre), centre), 1);
}

TEST_F(ViewportTest, FlyingTurnsAboutTheEyeAndMovesByTheKeys) {
  const OrbitCamera framed = camera;
  const auto hold_forward = [&] {
    ui.send({gui::event::KeyChanged{gui::character_key('W'), true}});
    ui.settle();
    ui.send({gui::event::KeyChanged{gui::character_key('W'), false}});
    ui.settle();
  };
  hold_forward();
  EXPECT_EQ(camera, framed);

  ui.click("Fly navigation: arrows/WASD move · drag to look · wheel = speed");
  drag_right();
  EXPECT_LT(camera.yaw, framed.yaw);
  EXPECT_LT(glm::distance(camera.eye(), framed.eye()), 1e-4);
  hold_forward();
  EXPECT_GT(glm::dot(glm::normalize(camera.eye() - framed.eye()), camera.forward()), 0.999);
  ui.scroll_at(centre, 1);
  EXPECT_GT(app.settings.fly_speed, 1);
  EXPECT_EQ(camera.distance, framed.distance);
}

TEST_F(ViewportTest, AClickOnTheColourKeyHidesExactlyThatValue) {
  const auto hidden_levels = [&] {
    const PointColourFn colour_of = point_colour_source(app).colour_of;
    std::vector<float> levels;
    for (uint32_t i = 0; i < kPoints; ++i) {
      if (!colour_of(i)) levels.push_back(app.scene.store->attributes[1].values.slice()[i]);
    }
    return levels;
  };
  ui.choose({"level", "Colour key"});
  EXPECT_EQ(hidden_levels(), std::vector<float>(9, 5));
  ui.click("Colour key");
  EXPECT_THAT(hidden_levels(), testing::IsEmpty());
  EXPECT_EQ(status(), "Showing every value again.");
}

TEST_F(ViewportTest, TheColourKeyMakesWayForTheToolBars) {
  ui.choose({"level", "Measure"});
  EXPECT_LT(ui.item("3 distinct values").rect.max.y, ui.item("Keep").rect.min.y);
  ui.click("2D sections & floor plans");
  EXPECT_LT(ui.item("3 distinct values").rect.max.y, ui.item("Floor plan").rect.min.y);
}

TEST_F(ViewportTest, AMenuOverAStillViewReusesThePicture) {
  const FramePacing& pacing = app.view.pacing;
  ui.paints_every_frame = true;
  ui.run_until([&] { return pacing.last_picture_reused; });
  const float frame_ms = pacing.frame_ms;
  ui.frame_cost = 0.1f;
  ui.click("Help");
  EXPECT_TRUE(pacing.last_picture_reused);
  EXPECT_EQ(pacing.frame_ms, frame_ms);

  app.view.camera.orbit(10, 0);
  ui.frame();
  EXPECT_FALSE(pacing.last_picture_reused);
}

}  // namespace
}  // namespace qeb::test
