// Arranging widgets. They go top to bottom unless a scope says otherwise:
//
//   if (auto row = gui::row()) {
//     gui::label("Detail").muted();
//     if (gui::button("Reset")) reset();
//   }
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "gui/theme.h"

namespace qeb::gui {

// An open container, which closes when the scope ends. False when its content is not shown.
class [[nodiscard]] Scope {
 public:
  Scope() = default;
  explicit Scope(std::function<void()> close) : close_(std::move(close)) {}
  Scope(Scope&& other) noexcept : close_(std::exchange(other.close_, nullptr)) {}
  Scope& operator=(Scope&&) = delete;
  ~Scope() {
    if (close_) close_();
  }

  explicit operator bool() const { return close_ != nullptr; }

 private:
  std::function<void()> close_;
};

struct RowOptions {
  float spacing = theme::kItemSpacing.x;
  float height = theme::kControlHeight;  // widgets are centred in it; 0 for rows of plain text
};

// Left to right. A label too long for the row is shortened.
Scope row(RowOptions options = {});
// Left to right, continuing on the next line when the width runs out.
Scope wrapping_row(RowOptions options = {.spacing = 4});
// Inside a row: widgets from its right edge leftwards. What the row adds afterwards stays clear of them.
Scope right_aligned();

struct ColumnOptions {
  float width = 0;  // 0 takes what there is
  float spacing = theme::kItemSpacing.y;
};

Scope column(ColumnOptions options = {});
Scope indented(float by = theme::kIndent);
// A column in a frame: as wide as the surrounding column, or as its content in a row.
Scope card(const Frame& frame = theme::kCardFrame, ColumnOptions options = {});

struct GridOptions {
  int columns = 2;
  Vec2 spacing{12, 6};
  float row_height = theme::kControlHeight;  // 0 for rows of plain text
  bool striped = false;
};

// Each widget or container fills the next cell. Columns are as wide as their widest cell.
Scope grid(std::string_view name, GridOptions options = {});

// A column that scrolls once it is higher than `max_height` or than the space left.
Scope scroll_area(std::string_view name, float max_height = std::numeric_limits<float>::infinity());

struct SectionOptions {
  bool open_at_first = false;
  bool force_open = false;
};

// A header that shows and hides the column below it.
Scope section(std::string_view title, SectionOptions options = {});

// Greys out the widgets inside and makes them ignore the pointer.
Scope disabled_if(bool disabled);

// Extra room in the direction of the layout.
void space(float points);
// A line across a column, or between the widgets of a row.
void separator();

// The room from the next widget's corner to the container's far corner.
Vec2 available_size();
// The rectangle of the latest widget or closed container.
Rect last_rect();

}  // namespace qeb::gui
