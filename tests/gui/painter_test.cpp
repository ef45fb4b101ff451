#include "driver/driver.h"
#include "gui/gui.h"
#include "support/gpu.h"

namespace qeb::gui {
namespace {

constexpr Colour kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

class PainterTest : public testing::Test {
 protected:
  // Paints on black, in a window of 200 x 100 points.
  Bitmap painted(const std::function<void(const Painter&)>& paint, float pixels_per_point = 1) {
    test::Driver ui(
        [&] {
          painter().fill_rect(screen_rect(), theme::kBlack);
          paint(painter());
        },
        &device);
    ui.window_size = {200, 100};
    ui.pixels_per_point = pixels_per_point;
    return ui.screenshot();
  }

  gpu::Device device = test::checked_device();
};

TEST_F(PainterTest, FillsConcavePolygonsAndSurvivesWildCoordinates) {
  const Bitmap picture = painted([](const Painter& paint) {
    paint.fill_polygon({{10, 10}, {30, 10}, {30, 60}, {60, 60}, {60, 10}, {80, 10}, {80, 80}, {10, 80}}, kRed);
    paint.dashed_line({100, 50}, {1e30f, 50}, {4, kGreen});
    paint.line({NAN, 0}, {100, 100}, {50, kBlue});
    paint.fill_polygon({{0, 0}, {INFINITY, 0}, {0, 100}}, kBlue);
  });
  EXPECT_EQ(test::pixel_at(picture, {20, 30}), kRed);
  EXPECT_EQ(test::pixel_at(picture, {45, 70}), kRed);
  EXPECT_EQ(test::pixel_at(picture, {45, 30}), theme::kBlack);
  EXPECT_EQ(test::pixel_at(picture, {110, 50}), kGreen);
  EXPECT_EQ(test::pixel_at(picture, {114, 50}), theme::kBlack);
}

TEST_F(PainterTest, DrawsImagesAndMoreVerticesThanSixteenBitsCountAtAnyScale) {
  const Image image = std::make_shared<Bitmap>(Bitmap{1, 1, {0, 255, 0, 255}});
  std::string calls;
  const Bitmap picture = painted(
      [&](const Painter& paint) {
        paint.callback(screen_rect(),
                       {[&](gpu::Encoder&) { calls += "prepare "; }, [&](gpu::RenderPass&) { calls += "paint"; }});
        for (int i = 0; i < 20'000; ++i) paint.fill_rect({{0, 0}, {1, 1}}, kRed);
        paint.image({{50, 0}, {100, 50}}, image);
        paint.clipped({{100, 0}, {150, 100}}).fill_rect(screen_rect(), Colour::premultiplied(0, 0, 100, 128));
      },
      2);
  EXPECT_EQ(calls, "prepare paint");
  EXPECT_EQ(test::pixel_at(picture, {150, 50}), kGreen);
  EXPECT_EQ(test::pixel_at(picture, {250, 150}), Colour(0, 0, 100));
  EXPECT_EQ(test::pixel_at(picture, {350, 150}), theme::kBlack);
}

TEST_F(PainterTest, HasAGlyphForEverySymbolOfTheInterface) {
  const auto rendering = [&](std::string_view text) {
    return painted([&](const Painter& paint) { paint.text({10, 10}, anchor::kTopLeft, text); }).rgba;
  };
  const auto missing = rendering("\U0010FFF0"), blank = rendering(" ");
  for (const char* symbol : {"⏺", "⏴", "⏵", "⌖", "🗙", "★", "☰", "⊞", "↺", "₂", "Δ", "Ж"}) {
    const auto drawn = rendering(symbol);
    EXPECT_TRUE(drawn != missing && drawn != blank) << symbol;
  }
}

}  // namespace
}  // namespace qeb::gui
