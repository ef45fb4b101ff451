#include <gmock/gmock.h>

#include "driver/driver.h"
#include "gui/gui.h"

namespace qeb::gui {
namespace {

using test::Driver;
using testing::ElementsAre;

TEST(Input, NoClickOrKeyIsLostWhenAllArriveInOneSlowFrame) {
  int clicks = 0, shortcuts = 0;
  std::string text;
  Driver ui([&] {
    if (button("Count")) ++clicks;
    text_field("Name", text);
    shortcuts += consume_key(character_key('S'), kCtrl);
    EXPECT_FALSE(key_pressed(character_key('S')));
  });
  const event::ButtonChanged down{.down = true}, up{.down = false};
  const auto key = [](Key pressed, bool is_down) { return event::KeyChanged{pressed, is_down}; };
  ui.send({event::PointerMoved{ui.item("Count").rect.centre()}, down, up, down, up});
  ui.send({event::PointerMoved{ui.item("Name").rect.centre()}, down, up, event::PointerMoved{}});
  ui.send({event::Typed{'a'}, event::Typed{'b'}, key(Key::backspace, true), key(Key::backspace, false),
           event::Typed{U'ж'}});
  ui.send({event::ModifiersChanged{kCtrl}, key(character_key('S'), true), event::ModifiersChanged{}});
  ui.settle();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(text, "aж");
  EXPECT_EQ(shortcuts, 1);
}

TEST(Input, ACanvasTellsClicksFromDragsAndGetsTheWholeMotion) {
  std::vector<std::string> seen;
  Vec2 moved(0);
  float scrolled = 0;
  Driver ui([&] {
    const Canvas view = canvas("View", {400, 400});
    if (view.clicked) seen.push_back(view.double_clicked ? "double" : "click");
    if (view.secondary_clicked) seen.push_back("secondary");
    if (view.drag_stopped) seen.push_back("drag");
    moved += view.drag_delta;
    scrolled += view.scroll;
  });
  ui.drag({{100, 100}, {102, 101}});
  ui.drag({{100, 100}, {102, 100}, {150, 120}, {600, 130}});
  ui.click_at({100, 100}, {}, Button::secondary);
  ui.double_click_at({100, 100});
  ui.drag({{500, 500}, {100, 100}});
  ui.scroll_at({100, 100}, 2);
  ui.scroll_at({500, 100}, 1);
  EXPECT_THAT(seen, ElementsAre("click", "drag", "secondary", "click", "double"));
  EXPECT_EQ(moved, Vec2(500, 30));
  EXPECT_EQ(scrolled, 100);
}

TEST(Input, AnIdleInterfaceAsksForNoFrame) {
  Driver ui([] { button("Rest"); });
  ui.settle();
  EXPECT_TRUE(std::isinf(ui.frame().repaint_after));
}

TEST(Widgets, ADisabledButtonIgnoresClicksAndSaysWhy) {
  bool clicked = false;
  Driver ui([&] { clicked |= bool(button("Export").tip("Writes a file").disabled_because("Load something first.")); });
  ui.click("Export");
  EXPECT_FALSE(clicked);
  EXPECT_FALSE(ui.shows({"Load something first.", "tooltip"}));
  ui.hover("Export");
  EXPECT_TRUE(ui.shows({"Load something first.", "tooltip"}));
}

TEST(Widgets, EqualLabelsStaySeparateAndOutsideTextStaysText) {
  const std::string name = "a##b %s {} \xff";
  std::vector<int> clicked;
  Driver ui([&] {
    for (const int index : {0, 1}) {
      if (button(name)) clicked.push_back(index);
    }
    button("a");
  });
  ui.click({name, "", 1});
  EXPECT_THAT(clicked, ElementsAre(1));
  EXPECT_GT(ui.item(name).rect.width(), ui.item("a").rect.width() + 50);
}

TEST(Widgets, NumbersKeepToTheirRangeAndStep) {
  float scale = 9;
  uint32_t resolution = 140;
  double offset = 1;
  int finished = 0;
  Driver ui([&] {
    const Scope narrow = column({.width = 400});
    slider("SSAA", scale, 1, 4, {.step = 0.5, .format = {.decimals = 1, .suffix = "×"}});
    finished += slider("Resolution", resolution, 40, 2048, {.logarithmic = true}).show().finished;
    drag_value("Offset", offset, {.speed = 0.1, .min = -5, .max = 50});
  });
  EXPECT_EQ(ui.item("SSAA").value, "9.0×");
  ui.slide("SSAA", 0.3f);
  EXPECT_EQ(scale, 2);
  ui.fill("SSAA value", "3,4");
  EXPECT_EQ(scale, 3.5f);

  ui.slide("Resolution", 0.5f);
  EXPECT_EQ(resolution, 286u);
  ui.slide("Resolution", 1.2f);
  EXPECT_EQ(resolution, 2048u);
  EXPECT_EQ(finished, 2);

  const Vec2 box = ui.item("Offset").rect.centre();
  ui.drag({box, box + Vec2(30, 0)});
  EXPECT_DOUBLE_EQ(offset, 4);
  for (const auto& [typed, expected] : {std::pair{"12.25 m", 12.25}, {"nan", 12.25}, {"", 12.25}, {"-1e9", -5.0}}) {
    ui.fill("Offset", typed);
    EXPECT_EQ(offset, expected) << typed;
  }
}

TEST(Widgets, EscapeLeavesAFieldUnchangedAndGoesNoFurther) {
  double value = 1;
  bool escaped = false;
  Driver ui([&] {
    drag_value("Value", value);
    escaped |= key_pressed(Key::escape);
  });
  ui.click("Value");
  ui.type("7");
  ui.press(Key::escape);
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(escaped);
  ui.click("Value");
  ui.type("7");
  ui.click_at({900, 500});
  EXPECT_EQ(value, 7);
}

TEST(Menus, AClickThatOutrunsItsMenuStillReachesTheEntry) {
  bool chosen = false;
  Driver ui([&] {
    if (auto file = menu("File")) chosen |= bool(menu_item("Open"));
  });
  const event::ButtonChanged down{.down = true}, up{.down = false};
  const Vec2 title = ui.item("File").rect.centre();
  ui.send({event::PointerMoved{title}, down, up, event::PointerMoved{title + Vec2(20, 36)}, down, up});
  ui.settle();
  EXPECT_TRUE(chosen);
}

TEST(Menus, OpenSwitchChooseAndCloseWithoutClickingThrough) {
  std::vector<std::string> seen;
  int axis = 0;
  Driver ui([&] {
    if (auto bar = row()) {
      if (auto file = menu("File")) {
        if (auto demos = submenu("Demos"); demos && menu_item("City")) seen.push_back("city");
        if (menu_item("Save").enabled(false)) seen.push_back("save");
      }
      if (auto help = menu("Help")) menu_item("About");
      choice_combo("Up", std::array<Choice<int>, 2>{{{0, "Z"}, {1, "Y"}}}, axis);
    }
    if (canvas("View", available_size()).clicked) seen.push_back("view");
  });
  ui.choose({"File", "Demos", "City"});
  EXPECT_FALSE(ui.shows("Demos"));
  ui.choose({"File", "Save"});
  ui.hover("Help");
  EXPECT_TRUE(ui.shows("About") && !ui.shows("Save"));
  ui.click("View");
  EXPECT_FALSE(ui.shows("About"));
  ui.click("File");
  ui.press(Key::escape);
  EXPECT_FALSE(ui.shows("Save"));
  ui.choose({"Up", "Y"});
  EXPECT_EQ(axis, 1);
  EXPECT_THAT(seen, ElementsAre("city"));
}

}  // namespace
}  // namespace qeb::gui
