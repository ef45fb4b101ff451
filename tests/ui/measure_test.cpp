#include "app/measure/measure.h"

#include "app/export/export_state.h"
#include "app/placing/placing.h"
#include "app/view/picking.h"
#include "codec/image/image.h"
#include "os/file.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb {
namespace {

using testing::StartsWith;

constexpr UpAxis kUpAxes[] = {UpAxis::Z, UpAxis::Y, UpAxis::NegativeY, UpAxis::X, UpAxis::NegativeZ};

class MeasureTest : public test::UiTest {
 protected:
  void show_points(const std::vector<Vec3>& points, UpAxis up = UpAxis::Z) {
    PointCloud cloud = test::make_cloud(points.size(), [&](size_t i) { return points[i]; });
    cloud.origin = {1'000'000, 2'000'000, 300};
    show_cloud(std::move(cloud));
    set_up_axis(app, up);
    ui.settle();
  }

  void click_points(const std::vector<Vec3>& points) {
    for (const Vec3 point : points) ui.click_at(ScreenProjection(app).project(point).value());
  }

  const std::vector<KeptMeasurement>& kept() const { return app.scene.measuring->kept_measurements; }
};

TEST_F(MeasureTest, AClickReadsSurveyCoordinatesUnderEveryUpAxis) {
  ui.choose({"Measure", "Point"});
  for (const UpAxis up : kUpAxes) {
    const Vec3 known(512.345f, -67.891f, 2.468f);
    show_points({known, known + Vec3(5, 1, 2), known - Vec3(3, 4, 1)}, up);
    click_points({known});
    EXPECT_EQ(status(), "Point  X 1000512.345   Y 1999932.109   Z 302.468");
    EXPECT_TRUE(ui.shows("X 1000512.345   Y 1999932.109   Z 302.468"));
  }
}

TEST_F(MeasureTest, DistancesAndAreasAreReadAndKept) {
  const Vec3 a(0, 0, 0), b(3, 4, 12), c(3, 4, 0);
  show_points({a, b, c, {-20, -20, -20}, {20, 20, 20}});
  click_points({a});
  EXPECT_FALSE(app.scene.measurement.a) << "the tool is off";

  ui.click("Measure");
  click_points({a});
  ui.click("Keep");
  EXPECT_EQ(status(), "Finish the measurement before keeping it.");
  ui.click_at(app.view.viewport_min + Vec2(20, 100));
  click_points({b});
  EXPECT_EQ(status(), "Distance  3D 13.000   H 5.000   V 12.000");
  ui.choose({"Keep", "Keep (1)"});
  EXPECT_EQ(status(), "That measurement is already kept.");
  click_points({c});
  EXPECT_TRUE(ui.shows("click the 2nd point…"));

  ui.click("Area");
  click_points({a, b, c});
  EXPECT_EQ(status(), "Area  30.000 m²   perimeter 30.000 m   (3 points)");
  ui.choose({"Keep (1)", "Area"});
  EXPECT_TRUE(ui.shows("click 3+ points… (0)"));
  ASSERT_EQ(kept().size(), 2u);
  EXPECT_EQ(kept()[0].value, "13.000 m  (H 5.000 m · V 12.000 m)");
  EXPECT_EQ(kept()[1].title, "Area 2");
}

TEST_F(MeasureTest, AHeapOnASlopeGivesItsVolume) {
  constexpr double kHeapVolume = 4 * 3 * 1.5;
  for (const UpAxis up : {UpAxis::Z, UpAxis::Y}) {
    const auto surface = [up](float x, float y) {
      const bool on_heap = std::abs(x) < 2 && std::abs(y) < 1.5f;
      return to_data(up, {x, y, 0.1f * x + (on_heap ? 1.5f : 0)});
    };
    test::Random random;
    std::vector<Vec3> points(450'000);
    for (Vec3& point : points) point = std::apply(surface, std::array{random.uniform(-5, 5), random.uniform(-5, 5)});
    show_points(points, up);
    app.view.camera.pitch = 1.1f;
    app.windows.measure = true;
    ui.settle();
    ui.click("Volume");
    click_points({surface(4, 4), surface(-4, 4), surface(-4, -4), surface(4, -4)});

    const VolumeResult volume = measure_volume(app);
    EXPECT_GE(volume.points_inside, 250'000u);
    EXPECT_NEAR(volume.net, kHeapVolume, 0.03 * kHeapVolume);
    EXPECT_THAT(status(), StartsWith("Volume  net 18."));
    EXPECT_TRUE(ui.shows("SECTION"));
    EXPECT_TRUE(ui.shows("the boundary is well covered"));
  }

  ui.choose({"Base", "Level at lowest pick", "Keep"});
  EXPECT_NEAR(measure_volume(app).net, kHeapVolume + 64 * 0.4, 2);
  EXPECT_THAT(kept().at(0).value, testing::EndsWith("base Level at lowest pick)"));

  ui.choose({"2D sections & floor plans", "Section"});
  EXPECT_LT(ui.item("View 2D").rect.max.y, ui.item("Measure").rect.min.y) << "the bars do not overlap";

  apply_layer_placement(app, app.scene.items.front().id, {.translate = {100, 0, 0}});
  ui.settle();
  EXPECT_TRUE(ui.shows("No points inside the boundary"));
}

TEST_F(MeasureTest, SourceCamerasAreDrawnInHuesOfTheirOwn) {
  show_points({{-5, -5, -5}, {5, 5, 5}}, UpAxis::Y);
  for (const float x : {-3, 0, 3})
    app.scene.source_cameras.push_back({{x, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1.5f});
  const auto colour_at_apex = [&](size_t camera) {
    const Vec2 apex = ScreenProjection(app).project(app.scene.source_cameras[camera].position).value();
    const gui::Colour colour = test::pixel_at(ui.screenshot(), apex);
    return Vec3(colour.r, colour.g, colour.b);
  };
  EXPECT_LT(glm::distance(colour_at_apex(0), Vec3(255, 71, 71)), 3);
  EXPECT_LT(glm::distance(colour_at_apex(2), Vec3(71, 71, 255)), 3);
  ui.click("Source cameras");
  EXPECT_LT(colour_at_apex(0).r, 200);
}

class SectionTest : public MeasureTest {
 protected:
  SectionTest() {
    ui.window_size = {1000, 500};
    app.settings.show_props = app.settings.edl_enabled = app.settings.fx_shading = false;
  }

  // Three sheets across a display axis of a 10 m cube: red on one face, green at `middle`, blue on the other.
  void show_sheets(UpAxis up, int across, float middle) {
    constexpr int kSide = 40;
    PointCloud cloud;
    for (int sheet = 0; sheet < 3; ++sheet) {
      for (int i = 0; i < kSide * kSide; ++i) {
        Vec3 position;
        position[across] = std::array{0.0f, middle, 10.0f}[sheet];
        position[(across + 1) % 3] = i % kSide * 10.0f / (kSide - 1);
        position[(across + 2) % 3] = i / kSide * 10.0f / (kSide - 1);
        cloud.points.push_back({to_data(up, position), with_alpha(0xFFu << 8 * sheet, 255)});
      }
    }
    cloud.set_bounds(bounds_of(cloud.points));
    show_cloud(std::move(cloud));
    set_up_axis(app, up);
  }

  std::array<bool, 3> sheets_in_sight() {
    return sheets_in(app.renderer.render_headless(frame_params(app, app.view.camera, {120, 90})).rgba);
  }

  // Whether the picture shows any of each sheet.
  static std::array<bool, 3> sheets_in(std::span<const uint8_t> rgba) {
    std::array<bool, 3> seen{};
    for (size_t i = 0; i < rgba.size(); i += 4) {
      for (int c = 0; c < 3; ++c) seen[c] |= rgba[i + c] > 80 + std::max(rgba[i + (c + 1) % 3], rgba[i + (c + 2) % 3]);
    }
    return seen;
  }
};

TEST_F(SectionTest, TheFlatViewShowsOnlyTheSlabUnderEveryUpAxis) {
  for (const UpAxis up : kUpAxes) {
    for (const bool vertical : {false, true}) {
      show_sheets(up, vertical ? 0 : 2, vertical ? 5 : 3.5f);
      ui.choose({"2D sections & floor plans", vertical ? "Section" : "Floor plan", "View 2D"});
      EXPECT_TRUE(app.view.camera.orthographic());
      EXPECT_EQ(sheets_in_sight(), (std::array{false, true, false})) << int(up) << vertical;
      ui.slide(vertical ? "Offset" : "Height", 0.15f);
      EXPECT_FALSE(sheets_in_sight()[1]) << int(up) << vertical;
    }
  }
}

TEST_F(SectionTest, ThePlanSavesAsAnImageAndEscapeLeavesIt) {
  show_sheets(UpAxis::Z, 2, 3.5f);
  app.gpu_limits.max_texture_dimension = 2048;
  ui.dialog_answers = {files / "plan.png"};
  ui.choose({"Measure", "2D sections & floor plans", "View 2D", "Save PNG"});
  ui.run_until([&] { return !app.exports->image; });
  EXPECT_EQ(ui.dialogs_shown.back().default_name, "qeb-plan.png");
  const DecodedImage image = test::must(decode_image(bytes_of(test::must(os::read_file(files / "plan.png")))));
  EXPECT_EQ(sheets_in(image.pixels), (std::array{false, true, false}));

  click_points({{5, 5, 3.5f}});
  EXPECT_FALSE(app.scene.measurement.a) << "the flat view takes no picks";

  ui.press(gui::Key::escape);
  EXPECT_EQ(status(), "Left the 2D section view.");
  EXPECT_FALSE(app.view.camera.orthographic());
  ui.choose({"View 2D", "Close the 2D tool"});
  EXPECT_FALSE(app.view.camera.orthographic());
  EXPECT_FALSE(ui.shows("View 2D"));
}

}  // namespace
}  // namespace qeb
