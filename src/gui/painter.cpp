#include "gui/painter.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <numbers>

#include "gui/detail/surface.h"
#include "gui/detail/text.h"
#include "gui/detail/toolkit.h"

namespace qeb::gui {
namespace {

// The toolkit's indices are 16 bits wide, and a stroked point takes four vertices.
constexpr size_t kMaxPathPoints = 8000;

bool all_finite(const std::vector<Vec2>& points) {
  return std::ranges::all_of(points, [](Vec2 point) { return is_finite(point); });
}

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// The toolkit carries a texture or a callback as a pointer. Ours are indices into the frame's output, which the
// backend turns back into numbers and never dereferences.
void* index_as_pointer(size_t index) {
  return reinterpret_cast<void*>(index);  // NOLINT(performance-no-int-to-ptr): a number, never dereferenced.
}

Rect snapped(Rect rect) {
  const float scale = pixels_per_point();
  return {glm::round(rect.min * scale) / scale, glm::round(rect.max * scale) / scale};
}

// The part of the line through `from` and `to` that lies in `rect`, as fractions of the way (Liang and Barsky).
std::pair<double, double> visible_span(Vec2 from, Vec2 to, Rect rect) {
  double first = 0, last = 1;
  for (int axis = 0; axis < 2; ++axis) {
    const double run = double{to[axis]} - from[axis];
    const double to_min = double{rect.min[axis]} - from[axis], to_max = double{rect.max[axis]} - from[axis];
    if (run == 0) {
      if (to_min > 0 || to_max < 0) return {1, 0};
      continue;
    }
    first = std::max(first, std::min(to_min / run, to_max / run));
    last = std::min(last, std::max(to_min / run, to_max / run));
  }
  return {first, last};
}

Vec2 along(Vec2 from, Vec2 to, double fraction) { return glm::mix(glm::dvec2(from), glm::dvec2(to), fraction); }

// +1 for a polygon that is convex and clockwise on screen, -1 for anticlockwise, 0 when it is not convex.
int convex_winding(const std::vector<Vec2>& points) {
  bool right = false, left = false;
  float turned = 0;
  for (size_t i = 0, n = points.size(); i < n; ++i) {
    const Vec2 in = points[(i + 1) % n] - points[i], out = points[(i + 2) % n] - points[(i + 1) % n];
    right |= cross(in, out) > 0;
    left |= cross(in, out) < 0;
    turned += std::atan2(cross(in, out), glm::dot(in, out));
  }
  if (right == left || std::abs(turned) > 3 * kPi) return 0;
  return right ? 1 : -1;
}

// Cuts a polygon into horizontal bands at its corners, and fills between pairs of edges in each.
void fill_trapezoids(ImDrawList& list, const std::vector<Vec2>& points, uint32_t colour) {
  std::vector<float> levels;
  levels.reserve(points.size());
  for (const Vec2 point : points) levels.push_back(point.y);
  std::ranges::sort(levels);
  const ImVec2 uv = list._Data->TexUvWhitePixel;
  std::vector<std::pair<float, float>> edges;  // x at the top and at the bottom of the band
  for (size_t band = 0; band + 1 < levels.size(); ++band) {
    const float top = levels[band], bottom = levels[band + 1];
    if (top == bottom) continue;
    edges.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const Vec2 a = points[i], b = points[(i + 1) % points.size()];
      if (std::min(a.y, b.y) > top || std::max(a.y, b.y) < bottom) continue;
      const auto x_at = [&](double y) { return along(a, b, (y - a.y) / (double{b.y} - a.y)).x; };
      edges.emplace_back(x_at(top), x_at(bottom));
    }
    std::ranges::sort(edges, {}, [](const auto& edge) { return double{edge.first} + edge.second; });
    for (size_t i = 0; i + 1 < edges.size(); i += 2) {
      list.PrimReserve(6, 4);
      list.PrimQuadUV({edges[i].first, top}, {edges[i + 1].first, top}, {edges[i + 1].second, bottom},
                      {edges[i].second, bottom}, uv, uv, uv, uv, colour);
    }
  }
}

Painter layer_painter(std::string_view name, Layer layer) {
  begin_surface(std::hash<std::string_view>()(name), layer, {});
  const Painter painter(ImGui::GetWindowDrawList(), screen_rect(), 1);
  end_surface();
  return painter;
}

}  // namespace

// Applies a painter's clip rectangle for one shape. The toolkit merges runs with equal rectangles.
class Painter::Clip {
 public:
  explicit Clip(const Painter& painter) : list_(painter.list_) {
    list_->PushClipRect(to_im(painter.clip_.min), to_im(painter.clip_.max));
  }
  ~Clip() { list_->PopClipRect(); }
  ImDrawList* operator->() const { return list_; }

 private:
  ImDrawList* list_;
};

uint32_t Painter::packed(Colour colour) const {
  return IM_COL32(colour.r, colour.g, colour.b, colour.faded(opacity_).a);
}

void Painter::fill_rect(Rect rect, Colour colour, float radius) const {
  if (!is_finite(rect.size()) || rect.intersected(clip_).empty()) return;
  rect = snapped(rect);
  const Clip list(*this);
  if (radius <= 0) return list->AddRectFilled(to_im(rect.min), to_im(rect.max), packed(colour));
  rounded_path(rect, radius);
  list->PathFillConvex(packed(colour));
}

void Painter::stroke_rect(Rect rect, Stroke stroke, float radius) const {
  if (!is_finite(rect.size()) || stroke.width <= 0) return;
  const Clip list(*this);
  rounded_path(snapped(rect).shrunk(stroke.width / 2), radius - stroke.width / 2);
  list->PathStroke(packed(stroke.colour), ImDrawFlags_Closed, stroke.width);
}

void Painter::rounded_path(Rect rect, float radius) const {
  radius = std::clamp(std::min(rect.width(), rect.height()) / 2, 0.0f, std::max(radius, 0.0f));
  const Rect centres = rect.shrunk(radius);
  int twelfths = 6;
  for (const Vec2 corner : {anchor::kTopLeft, anchor::kTopRight, anchor::kBottomRight, anchor::kBottomLeft}) {
    list_->PathArcToFast(to_im(centres.at(corner)), radius, twelfths, twelfths + 3);
    twelfths = (twelfths + 3) % 12;
  }
  // Where two arcs meet, the edge between them would have no direction to be smoothed along.
  const auto coincide = [](ImVec2 a, ImVec2 b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) < 0.05f; };
  ImVector<ImVec2>& path = list_->_Path;
  path.shrink(static_cast<int>(std::unique(path.begin(), path.end(), coincide) - path.begin()));
  if (path.Size > 1 && coincide(path.front(), path.back())) path.pop_back();
}

void Painter::fill_gradient(Rect rect, Colour left, Colour right) const {
  if (!is_finite(rect.size())) return;
  Clip(*this)->AddRectFilledMultiColor(to_im(rect.min), to_im(rect.max), packed(left), packed(right), packed(right),
                                       packed(left));
}

void Painter::frame(Rect rect, const Frame& style) const {
  if (style.shadow.colour.a > 0) shadow(rect, style.radius, style.shadow);
  fill_rect(rect, style.fill, style.radius);
  stroke_rect(rect, style.stroke, style.radius);
}

// Rings around the rectangle whose opacity falls off smoothly across the blur.
void Painter::shadow(Rect rect, float radius, const Shadow& shadow) const {
  constexpr int kRings = 7, kSpokesPerCorner = 6, kSpokes = 4 * kSpokesPerCorner;
  constexpr Vec2 kCorners[] = {anchor::kBottomRight, anchor::kBottomLeft, anchor::kTopLeft, anchor::kTopRight};
  radius = std::max(radius, shadow.blur / 2);
  const Rect centres = rect.moved(shadow.offset).shrunk(radius);
  const Clip list(*this);
  list->PrimReserve((kRings - 1) * kSpokes * 6, kRings * kSpokes);
  const auto first = static_cast<int>(list->_VtxCurrentIdx);
  for (int ring = 0; ring < kRings; ++ring) {
    const float outwards = static_cast<float>(ring) / (kRings - 1);
    const uint32_t colour = packed(shadow.colour.faded(1 - glm::smoothstep(0.0f, 1.0f, outwards)));
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
      const int corner = spoke / kSpokesPerCorner;
      const float angle = (corner + static_cast<float>(spoke % kSpokesPerCorner) / (kSpokesPerCorner - 1)) * kPi / 2;
      const Vec2 offset = Vec2(std::cos(angle), std::sin(angle)) * (radius + (outwards - 0.5f) * shadow.blur);
      list->PrimWriteVtx(to_im(centres.at(kCorners[corner]) + offset), list->_Data->TexUvWhitePixel, colour);
      if (ring == 0) continue;
      const int here = first + ring * kSpokes + spoke, next = first + ring * kSpokes + (spoke + 1) % kSpokes;
      for (const int index : {here, next, here - kSpokes, next, next - kSpokes, here - kSpokes}) {
        list->PrimWriteIdx(static_cast<ImDrawIdx>(index));
      }
    }
  }
}

void Painter::fill_circle(Vec2 centre, float radius, Colour colour) const {
  if (!clip_.expanded(radius + 1).contains(centre) || !std::isfinite(radius)) return;
  Clip(*this)->AddCircleFilled(to_im(centre), radius, packed(colour));
}

void Painter::stroke_circle(Vec2 centre, float radius, Stroke stroke) const {
  if (!clip_.expanded(radius + stroke.width).contains(centre) || !std::isfinite(radius)) return;
  // The toolkit strokes half a point inside the radius it is given.
  Clip(*this)->AddCircle(to_im(centre), radius + 0.5f, packed(stroke.colour), 0, stroke.width);
}

void Painter::line(Vec2 from, Vec2 to, Stroke stroke) const {
  if (!is_finite(from) || !is_finite(to)) return;
  const auto [first, last] = visible_span(from, to, clip_.expanded(stroke.width));
  if (first >= last) return;
  const ImVec2 ends[] = {to_im(along(from, to, first)), to_im(along(from, to, last))};
  Clip(*this)->AddPolyline(ends, 2, packed(stroke.colour), ImDrawFlags_None, stroke.width);
}

void Painter::dashed_line(Vec2 from, Vec2 to, Stroke stroke, float period) const {
  if (!is_finite(from) || !is_finite(to)) return;
  const Rect in_sight = clip_.intersected(screen_rect());
  const auto [first, last] = visible_span(from, to, in_sight);
  const double dashes = std::ceil(std::max(glm::distance(glm::dvec2(from), glm::dvec2(to)), 1.0) / period);
  const double skipped = std::floor(first * dashes);
  const double visible = std::min<double>(last * dashes - skipped, 2 * glm::length(in_sight.size()) / period + 2);
  for (int dash = 0; dash < visible; ++dash) {
    line(along(from, to, (skipped + dash) / dashes), along(from, to, (skipped + dash + 0.5) / dashes), stroke);
  }
}

void Painter::path(const std::vector<Vec2>& points, Stroke stroke, bool closed) const {
  if (!all_finite(points)) return;
  if (points.size() > kMaxPathPoints) {
    for (size_t i = closed ? 0 : 1; i < points.size(); ++i)
      line(points[(i > 0 ? i : points.size()) - 1], points[i], stroke);
    return;
  }
  const Clip list(*this);
  for (const Vec2 point : points) list->PathLineToMergeDuplicate(to_im(point));
  list->PathStroke(packed(stroke.colour), closed ? ImDrawFlags_Closed : ImDrawFlags_None, stroke.width);
}

void Painter::polyline(const std::vector<Vec2>& points, Stroke stroke) const { path(points, stroke, false); }

void Painter::stroke_polygon(const std::vector<Vec2>& points, Stroke stroke) const { path(points, stroke, true); }

void Painter::fill_polygon(const std::vector<Vec2>& points, Colour colour) const {
  if (points.size() < 3 || !all_finite(points)) return;
  const Clip list(*this);
  const int winding = points.size() > kMaxPathPoints ? 0 : convex_winding(points);
  if (winding == 0) return fill_trapezoids(*list_, points, packed(colour));
  for (size_t i = 0; i < points.size(); ++i) list->PathLineTo(to_im(points[winding > 0 ? i : points.size() - 1 - i]));
  list->PathFillConvex(packed(colour));
}

void Painter::glyphs(Vec2 top_left, std::string_view line, Colour colour, Font font) const {
  constexpr float kCapitalHeightEms = 0.727f;
  const float height = line_height(font);
  if (!is_finite(top_left) || top_left.y > clip_.max.y || top_left.y + height < clip_.min.y) return;
  GlyphCache& cache = state().glyphs;
  const float scale = pixels_per_point();
  const float baseline =
      std::round((top_left.y + (height + kCapitalHeightEms * kEmPerPoint * font.size) / 2) * scale - 0.2f);
  const Clip list(*this);
  for (float pen = std::round(top_left.x * scale) / scale; !line.empty() && pen < clip_.max.x;) {
    const char32_t character = take_character(line);
    const float position = std::round(pen * scale * GlyphCache::kPhases) / GlyphCache::kPhases;
    const float pixel = std::floor(position);
    const auto phase = static_cast<int>(std::lround((position - pixel) * GlyphCache::kPhases)) % GlyphCache::kPhases;
    const GlyphCache::Sprite sprite = cache.sprite(character, font, phase);
    pen += cache.advance(character, font);
    if (sprite.pixels.empty()) continue;
    const Rect quad = sprite.pixels.moved({pixel, baseline});
    list->PrimReserve(6, 4);
    list->PrimRectUV(to_im(quad.min / scale), to_im(quad.max / scale), to_im(sprite.uv.min), to_im(sprite.uv.max),
                     packed(colour));
  }
}

Rect Painter::text(Vec2 position, Vec2 pivot, std::string_view text, Colour colour, Font font) const {
  return boxed_text(position, pivot, text, {}, colour, font);
}

Rect Painter::boxed_text(Vec2 position, Vec2 pivot, std::string_view text, const Frame& box, Colour colour,
                         Font font) const {
  const TextBlock block(text, font);
  const Rect rect = Rect::placed(position, block.size + 2.0f * box.margin, pivot);
  frame(rect, box);
  block.paint(*this, rect.min + box.margin, colour);
  record({.label = std::string(text), .rect = rect});
  return rect;
}

void Painter::fitted_text(Rect rect, Vec2 pivot, std::string_view text, Colour colour, Font font) const {
  const std::string line = elided(text, font, rect.width());
  const Vec2 size{line_width(line, font), line_height(font)};
  glyphs(Rect::placed(rect.at(pivot), size, pivot).min, line, colour, font);
}

void Painter::image(Rect rect, const Image& image) const {
  if (!image || image->rgba.empty() || !is_finite(rect.size())) return;
  auto& images = state().output.images;
  images.push_back(image);
  Clip(*this)->AddImage(index_as_pointer(images.size() - 1), to_im(rect.min), to_im(rect.max), {0, 0}, {1, 1},
                        packed(theme::kWhite));
}

void Painter::callback(Rect rect, PaintCallback callback) const {
  if (!(rect.width() >= 1 && rect.height() >= 1)) return;
  auto& callbacks = state().output.callbacks;
  callbacks.push_back({rect, std::move(callback)});
  // The backend knows the command by its function, and finds the callback by the index.
  Clip(clipped(rect))->AddCallback([](const ImDrawList*, const ImDrawCmd*) {}, index_as_pointer(callbacks.size() - 1));
}

Painter painter() {
  const Surroundings& around = state().surroundings;
  return {ImGui::GetWindowDrawList(), clip_rect(), around.opacity * (around.enabled ? 1 : theme::kDisabledOpacity)};
}

Painter middle_painter() { return layer_painter("middle", Layer::middle); }

Painter foreground_painter() { return layer_painter("highlight", Layer::highlight); }

}  // namespace qeb::gui
