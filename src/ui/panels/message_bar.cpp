#include "app/app.h"
#include "base/display.h"
#include "base/text.h"
#include "gui/gui.h"
#include "ui/panels/panels.h"

namespace qeb::ui {
namespace {

struct NoticeStyle {
  gui::Colour fill;
  gui::Colour text;
};

constexpr NoticeStyle kErrorStyle{{122, 40, 40}, {255, 226, 226}};
constexpr NoticeStyle kWarningStyle{{122, 84, 30}, {255, 240, 220}};
// A message may quote a file, and must not push the rest of the window away.
constexpr size_t kMaxShownCharacters = 600;

}  // namespace

void message_bar(App& app) {
  if (!app.messages.notice) return;
  const Notice notice = *app.messages.notice;
  const NoticeStyle style = notice.warning ? kWarningStyle : kErrorStyle;
  const gui::Scope bar =
      gui::panel("Message bar", gui::Side::bottom, {.frame = {.margin = {10, 6}, .fill = style.fill}});
  const gui::Scope row = gui::row();
  if (auto right = gui::right_aligned()) {
    const gui::Colour fill = style.fill.mixed(gui::theme::kBlack, 0.35f);
    if (gui::button("Dismiss").fill(fill).tip("Hide this message")) app.messages.notice.reset();
    if (gui::button("Copy").fill(fill).tip("Copy the message to the clipboard")) gui::copy_to_clipboard(notice.text);
  }
  gui::label(ellipsize_middle(replace_all(notice.text, "\n", " "), kMaxShownCharacters))
      .size(12.5f)
      .colour(style.text)
      .wrap();
}

}  // namespace qeb::ui
