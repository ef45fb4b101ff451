#include "app/project/project.h"
#include "os/file.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb::test {
namespace {

using testing::HasSubstr;

using FrameTest = UiTest;

TEST_F(FrameTest, PanelsShareTheWindowAndTheViewportTakesTheRest) {
  const gui::Rect view = ui.item("Viewport").rect;
  EXPECT_EQ(view.min.x, 232);
  EXPECT_EQ(view.max.x, 1440 - 248);

  ui.click("Show / hide the Properties panel");
  EXPECT_EQ(ui.item("Viewport").rect.max.x, 1440);

  const Vec2 edge = ui.item("Scene edge").rect.centre();
  ui.drag({edge, {10, edge.y}});
  EXPECT_EQ(ui.item("Viewport").rect.min.x, 96);
}

TEST_F(FrameTest, NothingIsCutOffOrOverlapsInTheSmallestWindow) {
  ui.window_size = {960, 600};
  show_cloud(clustered_cloud(2000), "Überlandleitung Москва — a name of considerable length.laz");
  app.messages.notify_error("{}", "Failed to load: " + std::string(300, 'w'));
  ui.click("File");
  const auto& items = ui.last_frame().items;
  for (const gui::Item& item : items) {
    if (item.label.empty() || item.label.ends_with(" edge") || item.container == "central area") continue;
    EXPECT_TRUE(item.rect.min.x >= item.clip.min.x && item.rect.max.x <= item.clip.max.x) << item.label;
    for (const gui::Item& other : items) {
      if (&other == &item || other.container != item.container || other.label.empty()) continue;
      EXPECT_TRUE(item.rect.intersected(item.clip).intersected(other.rect.intersected(other.clip)).empty())
          << item.label << " and " << other.label;
    }
  }
  EXPECT_LT(ui.item("Quit").rect.max.y, 600);
}

TEST_F(FrameTest, ANoticeStaysBelowTheStripUntilDismissed) {
  app.messages.notify_error("First");
  app.messages.notify_warning("Load a splat scene first.");
  app.messages.status("Something else worked.");
  ui.settle();
  EXPECT_FALSE(ui.shows("First"));
  EXPECT_GT(ui.item("Load a splat scene first.").rect.min.y, ui.item("Something else worked.").rect.max.y);
  EXPECT_EQ(pixel_at(ui.screenshot(), {700, 895}), gui::Colour(122, 84, 30));

  ui.click("Copy");
  EXPECT_EQ(ui.clipboard_text, "Load a splat scene first.");
  ui.click("Dismiss");
  EXPECT_FALSE(ui.shows("Copy"));
}

TEST_F(FrameTest, AChangedSettingIsSavedTwoSecondsLaterAndThenTheWindowRests) {
  const auto saved = [] { return os::read_file(config_dir() / "prefs.json").value_or(""); };
  ui.press(gui::Key::f3);
  ui.advance(1.5);
  ui.click("Ground grid");
  ui.advance(1.5);
  EXPECT_EQ(saved(), "");
  ui.advance(0.5);
  EXPECT_THAT(saved(), HasSubstr("\"lod_diag\": true"));
  EXPECT_THAT(saved(), HasSubstr("\"show_grid\": false"));
  ui.paints_every_frame = true;
  ui.move_to({700, 400});
  EXPECT_EQ(ui.frame().repaint_after, 0.12);
}

TEST_F(FrameTest, WithoutADatasetTheMenusOfferOnlyWhatNeedsNoneAndSayWhyForTheRest) {
  const std::pair<const char*, std::vector<const char*>> menus[] = {
      {"File",
       {"Add Layer…", "Save Project", "Save Project As…", "Save Flythrough…", "Export Flythrough…",
        "Export point cloud…", "Export voxels as glTF…", "Export segment mesh…", "Export splats for a game engine…"}},
      {"Process", {}},
  };
  for (const auto& [menu, disabled] : menus) {
    ui.click(menu);
    for (const gui::Item& item : ui.last_frame().items) {
      if (item.container != menu || !item.interactive || item.label == "Demo scenes") continue;
      const bool expected = menu == std::string_view("File") && std::ranges::count(disabled, item.label) == 0;
      EXPECT_EQ(item.enabled, expected) << item.label;
      EXPECT_TRUE(item.enabled || !item.tip.empty()) << item.label << " is off and says not why";
    }
    ui.press(gui::Key::escape);
  }
  ui.choose({"File", "Demo scenes", "Indoor room (point cloud)"});
  ui.click("File");
  EXPECT_EQ(ui.item("Save Project").tip, kNoProjectSource);
}

TEST_F(FrameTest, QuitAsksTheWindowToClose) {
  ui.click("File");
  ui.send({gui::event::PointerMoved{ui.item("Quit").rect.centre()}, gui::event::ButtonChanged{.down = true},
           gui::event::ButtonChanged{.down = false}});
  EXPECT_FALSE(ui.frame().close_requested);
  EXPECT_TRUE(ui.frame().close_requested);
}

}  // namespace
}  // namespace qeb::test
