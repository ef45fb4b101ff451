#include "gui/detail/state.h"
#include "gui/layout.h"
#include "gui/widgets.h"

namespace qeb::gui {

Widget::Widget(std::string_view text, Draw draw) : options_{.text = std::string(text)}, draw_(std::move(draw)) {}

Widget::Widget(Widget&& other) noexcept
    : options_(std::move(other.options_)), draw_(std::exchange(other.draw_, nullptr)), response_(other.response_) {}

Widget::~Widget() { show(); }

Response Widget::show() {
  if (const Draw draw = std::exchange(draw_, nullptr)) {
    const Scope greyed = disabled_if(!options_.enabled);
    response_ = draw(options_);
    if (response_.changed) repaint();
  }
  return response_;
}

Widget::operator bool() {
  const Response response = show();
  return response.clicked || response.changed;
}

Widget&& Widget::enabled(bool enabled, std::string_view hint_when_disabled) {
  if (!enabled && options_.enabled) options_.disabled_hint = hint_when_disabled;
  return with(options_.enabled, options_.enabled && enabled);
}

}  // namespace qeb::gui
