#include "os/file.h"
#include "ui/ui_test.h"

namespace qeb::test {
namespace {

class TourTest : public UiTest {
 protected:
  TourTest() : UiTest(Start::First) { ui.advance(1); }
};

TEST_F(TourTest, LeadsAFirstStartFromTheDemoCityToTheEnd) {
  ui.choose({"Start the tour", "★ Generate a demo city"});
  EXPECT_EQ(app.scene.items.size(), 1u);
  EXPECT_TRUE(ui.shows("⏺ done") && !ui.shows("★ Generate a demo city"));
  ui.click("Nice, next");
  EXPECT_TRUE(ui.shows("Take the controls"));

  // The spotlight takes no input.
  ui.click("Fly navigation: arrows/WASD move · drag to look · wheel = speed");
  EXPECT_TRUE(app.view.fly_mode);

  ui.choose({"Nice, next", "Next", "Next", "Next"});
  EXPECT_FALSE(os::is_regular_file(config_dir() / "tour_done"));
  ui.click("Finish ★");
  EXPECT_FALSE(ui.shows("Skip tour"));
  EXPECT_FALSE(tour_at_startup().running);
}

TEST_F(TourTest, RestsUntilSomethingMoves) {
  ui.paints_every_frame = true;
  ui.move_to({700, 400});
  EXPECT_EQ(ui.frame().repaint_after, 0.12) << "the card has slid in";
  ui.choose({"Start the tour", "Next"});
  EXPECT_EQ(ui.frame().repaint_after, 0) << "the rings around the fly button pulse";
}

TEST_F(TourTest, SpotlightsItsControlAndCanBeSkippedAndReplayed) {
  ui.choose({"Start the tour", "Next", "Next", "Next"});
  const gui::Bitmap picture = ui.screenshot();
  EXPECT_EQ(pixel_at(picture, ui.item("Ground grid").rect.min + Vec2(-1, 12)), gui::theme::kBackground);
  EXPECT_LT(pixel_at(picture, {100, 500}).b, gui::theme::kBackground.b);

  ui.click("Skip tour");
  EXPECT_EQ(must(os::read_file(config_dir() / "tour_done")), "done");
  ui.choose({"Help", "Guided tour"});
  EXPECT_TRUE(ui.shows("1/7"));
}

}  // namespace
}  // namespace qeb::test
