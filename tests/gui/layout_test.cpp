#include "driver/driver.h"
#include "gui/gui.h"
#include "os/file.h"

namespace qeb::gui {
namespace {

using test::Driver;

constexpr const char* kLongText = "A sentence that is a good deal longer than the room which it is given here";

TEST(Layout, TextStaysInsideItsContainerAndClearOfItsNeighbours) {
  Driver ui([] {
    const Scope narrow = column({.width = 200});
    if (auto line = row()) {
      if (auto right = right_aligned()) button("Dismiss");
      label(kLongText);
    }
    label(kLongText);
    if (auto chips = wrapping_row()) {
      for (const char* name : {"intensity", "classification", "return number"}) chip(name, false);
    }
    if (auto table = grid("table")) {
      for (const char* cell : {"a", "first", "a wider one", "second"}) label(cell);
    }
  });
  ui.settle();
  for (const Item& item : ui.last_frame().items) EXPECT_LE(item.rect.max.x, 200) << item.label;
  EXPECT_EQ(ui.item("Dismiss").rect.max.x, 200);
  EXPECT_LT(ui.item(kLongText).rect.max.x, ui.item("Dismiss").rect.min.x);
  EXPECT_EQ(ui.item(kLongText).tip, kLongText);
  EXPECT_GT(ui.item({kLongText, "", 1}).rect.height(), 40);
  EXPECT_EQ(ui.item("return number").rect.min.x, 0);
  EXPECT_EQ(ui.item("first").rect.min.x, ui.item("second").rect.min.x);
}

TEST(Layout, ScrollingReachesWhatIsHidden) {
  int clicked = -1;
  Driver ui([&] {
    if (auto list = scroll_area("list", 100)) {
      for (int i = 0; i < 30; ++i) {
        if (button(std::to_string(i))) clicked = i;
      }
    }
    label("below");
  });
  EXPECT_EQ(ui.item("below").rect.min.y, 100 + theme::kItemSpacing.y);
  ui.click_at(ui.item("10").rect.centre());
  EXPECT_EQ(clicked, -1);
  ui.click("29");
  EXPECT_EQ(clicked, 29);
}

TEST(Layout, FloatingAreasFitTheirContentAndKeepTheirAnchor) {
  std::string text = kLongText;
  Rect area;
  Driver ui([&] {
    if (auto bar = floating("bar", {.anchor = anchor::kBottom, .offset = {0, -52}})) {
      label(text);
      separator();
    }
    area = last_rect();
  });
  ui.settle();
  const float wide = area.width();
  text = "Short";
  ui.frame();
  EXPECT_LT(area.width(), wide / 4);
  EXPECT_NEAR(area.centre().x, 720, 0.5);
  EXPECT_EQ(area.max.y, 900 - 52);
}

TEST(Layout, WindowsMoveResizeAndCloseAndAModalBlocksThem) {
  bool open = true, asking = false;
  Vec2 room(0);
  Driver ui([&] {
    if (asking) {
      if (auto dialog = modal("question", 200); button("Yes")) asking = false;
    }
    if (auto window = tool_window("Graph", open, {.width = 700, .height = 500})) room = available_size();
  });
  const Rect title = ui.item("Graph").rect;
  ui.drag({title.centre(), title.centre() + Vec2(-50, 20), title.centre() + Vec2(-100, 40)});
  EXPECT_EQ(ui.item("Graph").rect, title.moved({-100, 40}));

  const Vec2 before = room, grip = ui.item("Resize").rect.centre();
  ui.drag({grip, grip + Vec2(60, 30)});
  EXPECT_EQ(room, before + Vec2(60, 30));

  asking = true;
  ui.settle();
  ui.click("Close");
  EXPECT_TRUE(open);
  ui.choose({"Yes", "Close"});
  EXPECT_FALSE(open);
}

TEST(Layout, PanelWidthsAndOpenSectionsOutlastTheRun) {
  const test::TempDir folder;
  const std::filesystem::path file = folder / "config/layout.json";
  const auto build = [&] {
    if (auto side = panel("Scene", Side::left, {.width = 232, .min_size = 96})) {
      if (auto more = section("Details")) label("inside");
      if (auto other = section("Other", {.open_at_first = true})) label("other inside");
    }
  };
  {
    Driver first(build);
    first.keep_layout_in(file);
    first.settle();
    EXPECT_FALSE(first.shows("inside"));
    const Vec2 edge = first.item("Scene edge").rect.centre();
    first.drag({edge, edge + Vec2(40, 0), edge + Vec2(80, 0)});
    first.click("Details");
    first.click("Other");
    EXPECT_TRUE(first.shows("inside"));
  }
  Driver next(build);
  next.keep_layout_in(file);
  next.settle();
  EXPECT_NEAR(next.item("Scene edge").rect.centre().x, 232 + 80, 1);
  EXPECT_TRUE(next.shows("inside"));
  EXPECT_FALSE(next.shows("other inside"));

  test::must(os::write_file(file, "{\"panel_widths\": {\"zz\": 1, \"12\": \"wide\"}, \"open_sections\": 3}"));
  Driver damaged(build);
  damaged.keep_layout_in(file);
  damaged.settle();
  EXPECT_FALSE(damaged.shows("inside")) << "a damaged file counts as empty";
}

}  // namespace
}  // namespace qeb::gui
