#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/bitmap.h"
#include "gui/theme.h"

struct ImDrawList;

namespace qeb::gpu {
class Encoder;
class RenderPass;
}  // namespace qeb::gpu

namespace qeb::gui {

using qeb::Bitmap;

// A picture to show. It is uploaded when first drawn and released with its last handle.
using Image = std::shared_ptr<const Bitmap>;

// Draws with the GPU inside the interface. Both run after the frame has been laid out: `prepare`
// before the window's render pass, `paint` within it, with the viewport set to the rectangle.
struct PaintCallback {
  std::function<void(gpu::Encoder&)> prepare;
  std::function<void(gpu::RenderPass&)> paint;
};

// Draws shapes into one layer of the window, cut to a rectangle. Valid for one frame.
// Shapes with a coordinate that is not finite are left out.
class Painter {
 public:
  Painter(ImDrawList* list, Rect clip, float opacity) : list_(list), clip_(clip), opacity_(opacity) {}

  Painter clipped(Rect rect) const { return {list_, clip_.intersected(rect), opacity_}; }
  Painter faded(float factor) const { return {list_, clip_, opacity_ * factor}; }

  void fill_rect(Rect rect, Colour colour, float radius = 0) const;
  // The stroke lies inside `rect`.
  void stroke_rect(Rect rect, Stroke stroke, float radius = 0) const;
  void fill_gradient(Rect rect, Colour left, Colour right) const;
  void frame(Rect rect, const Frame& style) const;

  void fill_circle(Vec2 centre, float radius, Colour colour) const;
  void stroke_circle(Vec2 centre, float radius, Stroke stroke) const;

  void line(Vec2 from, Vec2 to, Stroke stroke) const;
  // One dash and one gap per `period` points. Only the dashes in sight cost anything.
  void dashed_line(Vec2 from, Vec2 to, Stroke stroke, float period = 8) const;
  void polyline(const std::vector<Vec2>& points, Stroke stroke) const;
  void stroke_polygon(const std::vector<Vec2>& points, Stroke stroke) const;
  // Convex or not, in either winding.
  void fill_polygon(const std::vector<Vec2>& points, Colour colour) const;

  // Puts the text's `pivot` at `position` and returns the rectangle it covers.
  Rect text(Vec2 position, Vec2 pivot, std::string_view text, Colour colour = theme::kText, Font font = {}) const;
  // The same in a box, which is what `pivot` then refers to.
  Rect boxed_text(Vec2 position, Vec2 pivot, std::string_view text, const Frame& box, Colour colour = theme::kText,
                  Font font = {}) const;
  // One line in `rect`, shortened with an ellipsis when it is too long.
  void fitted_text(Rect rect, Vec2 pivot, std::string_view text, Colour colour = theme::kText, Font font = {}) const;

  void image(Rect rect, const Image& image) const;
  void callback(Rect rect, PaintCallback callback) const;

 private:
  class Clip;
  friend struct TextBlock;

  uint32_t packed(Colour colour) const;
  void path(const std::vector<Vec2>& points, Stroke stroke, bool closed) const;
  void rounded_path(Rect rect, float radius) const;
  void shadow(Rect rect, float radius, const Shadow& shadow) const;
  void glyphs(Vec2 top_left, std::string_view line, Colour colour, Font font) const;

  ImDrawList* list_;
  Rect clip_;
  float opacity_;
};

// The painter of the panel, window or floating area being laid out.
Painter painter();
// Painters over the whole window: above the panels and tool windows, and above everything but menus.
Painter middle_painter();
Painter foreground_painter();

Vec2 text_size(std::string_view text, Font font = {});

}  // namespace qeb::gui
