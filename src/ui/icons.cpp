#include "ui/icons.h"

namespace qeb::ui {

using gui::Colour;
using gui::Painter;
using gui::Rect;
using gui::Stroke;

namespace {

constexpr Colour kBlue{88, 176, 255};
constexpr Colour kGreen{122, 214, 140};
constexpr Colour kAmber{240, 186, 96};
constexpr float kFillAlpha = 217;

float shorter_side(Rect rect) { return std::min(rect.width(), rect.height()); }

Vec2 direction(float angle) { return {std::cos(angle), std::sin(angle)}; }

Rect part(Rect rect, Vec2 from, Vec2 to) { return {rect.at(from), rect.at(to)}; }

std::vector<Vec2> points(Rect rect, std::initializer_list<Vec2> fractions) {
  std::vector<Vec2> placed;
  for (const Vec2 fraction : fractions) placed.push_back(rect.at(fraction));
  return placed;
}

// `count` points of a curve, for parameters from 0 to 1.
std::vector<Vec2> sampled(int count, const std::function<Vec2(float)>& curve) {
  std::vector<Vec2> samples;
  samples.reserve(std::max(count, 0));
  for (int i = 0; i < count; ++i) samples.push_back(curve(static_cast<float>(i) / static_cast<float>(count - 1)));
  return samples;
}

// Rises from 0 to 1 and falls again as `t` goes from 0 to 1.
float arch(float t) { return 4 * t * (1 - t); }

}  // namespace

void paint_primitives_icon(const Painter& painter, Rect rect, Colour ink) {
  const Stroke outline{1.2f, ink};
  const auto box = [&](Vec2 from, Vec2 to, Colour fill) {
    painter.frame(part(rect, from, to), {.fill = fill, .stroke = outline, .radius = 1});
  };
  const auto circle = [&](Vec2 centre, float radius, Colour fill) {
    painter.fill_circle(rect.at(centre), radius * shorter_side(rect), fill);
    painter.stroke_circle(rect.at(centre), radius * shorter_side(rect), outline);
  };
  box({0.02f, 0.10f}, {0.36f, 0.98f}, kBlue.with_alpha(kFillAlpha));
  box({0.44f, 0.22f}, {0.72f, 0.98f}, kGreen.with_alpha(kFillAlpha));
  circle({0.58f, 0.22f}, 0.135f, kGreen);
  circle({0.87f, 0.66f}, 0.17f, kAmber.with_alpha(kFillAlpha));
}

void paint_classes_icon(const Painter& painter, Rect rect, Colour ink) {
  const auto legend_row = [&](float middle, float line_end, Colour swatch) {
    painter.fill_rect(part(rect, {0, middle - 0.115f}, {0.28f, middle + 0.115f}), swatch, 2);
    painter.line(rect.at({0.40f, middle}), rect.at({line_end, middle}), {1.6f, ink.faded(0.85f)});
  };
  legend_row(0.17f, 0.98f, kBlue);
  legend_row(0.50f, 0.78f, kGreen);
  legend_row(0.83f, 0.90f, kAmber);
}

void paint_instances_icon(const Painter& painter, Rect rect, Colour ink) {
  const auto group = [&](Vec2 centre, Colour colour) {
    painter.stroke_circle(rect.at(centre), 0.21f * shorter_side(rect), {1, ink.faded(0.4f)});
    for (const Vec2 offset : {Vec2(0, -0.09f), Vec2(-0.08f, 0.06f), Vec2(0.08f, 0.06f)}) {
      painter.fill_circle(rect.at(centre + offset), 0.055f * shorter_side(rect), colour);
    }
  };
  group({0.25f, 0.25f}, kBlue);
  group({0.75f, 0.33f}, kGreen);
  group({0.44f, 0.79f}, kAmber);
}

void paint_segments_icon(const Painter& painter, Rect rect, Colour ink) {
  constexpr Vec2 kTop{0.42f, 0}, kBottom{0.34f, 1}, kFork{0.37f, 0.56f}, kRight{1, 0.46f};
  const Stroke outline{1.2f, ink};
  painter.fill_polygon(points(rect, {{0, 0}, kTop, kBottom, {0, 1}}), kBlue.with_alpha(kFillAlpha));
  painter.fill_polygon(points(rect, {kTop, {1, 0}, kRight, kFork}), kGreen.with_alpha(kFillAlpha));
  painter.fill_polygon(points(rect, {kFork, kRight, {1, 1}, kBottom}), kAmber.with_alpha(kFillAlpha));
  painter.line(rect.at(kTop), rect.at(kBottom), outline);
  painter.line(rect.at(kFork), rect.at(kRight), outline);
  painter.stroke_rect(rect, outline, 2);
}

void paint_frame_icon(const Painter& painter, Rect rect, Colour ink) {
  const float length = 0.4f * shorter_side(rect);
  for (const Vec2 fraction : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
    const Vec2 corner = rect.at(fraction), inwards = (1.0f - 2.0f * fraction) * length;
    painter.polyline({corner + Vec2(inwards.x, 0), corner, corner + Vec2(0, inwards.y)}, {1.6f, ink});
  }
}

void paint_grid_icon(const Painter& painter, Rect rect, Colour ink) {
  const Rect grid = Rect::centred(rect.centre() + 0.5f, Vec2(12));
  for (const float line : {0.0f, 0.5f, 1.0f}) {
    painter.line(grid.at({line, 0}), grid.at({line, 1}), {1.2f, ink});
    painter.line(grid.at({0, line}), grid.at({1, line}), {1.2f, ink});
  }
}

void paint_source_camera_icon(const Painter& painter, Rect rect, Colour ink) {
  const Rect body = part(rect, {-0.07f, 0}, {0.72f, 1});
  painter.stroke_rect(body, {1.4f, ink}, 2);
  painter.fill_circle(body.centre(), 1.6f, ink);
  painter.polyline(points(rect, {{0.72f, 0.4f}, {1.05f, 0.12f}, {1.05f, 0.88f}, {0.72f, 0.6f}}), {1.4f, ink});
}

void paint_eye_dome_icon(const Painter& painter, Rect rect, Colour ink) {
  painter.stroke_circle(rect.centre(), 6, {1.5f, ink});
  painter.fill_circle(rect.centre() - 1.6f, 2.2f, ink);
}

void paint_surface_icon(const Painter& painter, Rect rect, Colour ink) {
  const auto edge = [&](float left, float height) {
    return sampled(11, [=](float t) { return rect.at({left + 0.85f * t, height - 0.13f * std::sin(kTau * t)}); });
  };
  std::vector<Vec2> sheet = edge(0.2f, 0.08f);
  const std::vector<Vec2> front = edge(-0.05f, 0.92f);
  sheet.insert(sheet.end(), front.rbegin(), front.rend());
  painter.fill_polygon(sheet, ink.faded(0.25f));
  painter.stroke_polygon(sheet, {1.4f, ink});
}

void paint_fly_icon(const Painter& painter, Rect rect, Colour ink) {
  for (const float side : {-1.0f, 1.0f}) {
    const auto wing = [&](float t) { return rect.at({0.5f + side * 0.58f * t, 0.9f - 0.62f * t - 0.42f * arch(t)}); };
    painter.polyline(sampled(9, wing), {1.6f, ink});
  }
}

void paint_section_icon(const Painter& painter, Rect rect, Colour ink) {
  painter.stroke_rect(rect.expanded({-1, 1}), {1.4f, ink}, 1.5f);
  painter.line(rect.at({-0.12f, 0.5f}), rect.at({1.12f, 0.5f}), {2.2f, ink});
}

void paint_ruler_icon(const Painter& painter, Rect rect, Colour ink) {
  const Rect ruler = Rect::centred(rect.centre(), {18, 9});
  painter.stroke_rect(ruler.expanded(0.75f), {1.5f, ink}, 2);
  for (const float offset : {-5.5f, 0.0f, 5.5f}) {
    const Vec2 tick = ruler.at(gui::anchor::kTop) + Vec2(offset, 0);
    painter.line(tick, tick + Vec2(0, 4), {1.5f, ink});
  }
}

void paint_photo_icon(const Painter& painter, Rect rect, Colour ink) {
  const Rect body = rect.expanded({1, 0.5f}).moved({0, 0.5f});
  painter.stroke_rect(body, {1.4f, ink}, 2);
  painter.fill_rect(Rect::placed(body.at(gui::anchor::kTop), {6, 2}, gui::anchor::kBottom), ink, 1);
  painter.stroke_circle(body.centre(), 2.3f, {1.3f, ink});
}

void paint_side_panel_icon(const Painter& painter, Rect rect, Colour ink) {
  const Rect window = rect.expanded(1);
  painter.stroke_rect(window, {1.4f, ink}, 2);
  painter.fill_rect(part(window, {0.62f, 0}, {1, 1}), ink, 2);
}

void paint_reposition_icon(const Painter& painter, Rect rect, Colour ink) {
  const float radius = shorter_side(rect) / 2;
  const Stroke stroke{1.3f, ink};
  for (const Vec2 along : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1)}) {
    const auto at = [&](float out, float across) {
      return rect.centre() + radius * (out * along + across * Vec2(along.y, along.x));
    };
    painter.line(at(0.26f, 0), at(0.86f, 0), stroke);
    painter.line(at(0.86f, 0), at(0.56f, 0.22f), stroke);
    painter.line(at(0.86f, 0), at(0.56f, -0.22f), stroke);
  }
  const auto turning_arc = [&](float t) {
    return rect.centre() + 0.5f * radius * direction(std::lerp(-0.9f, 1.0f, t));
  };
  painter.polyline(sampled(9, turning_arc), {1, ink.faded(0.75f)});
}

void paint_tour_icon(const Painter& painter, Rect rect, Colour ink) {
  painter.fill_polygon(points(rect, {{0.22f, 0.05f}, {0.98f, 0.5f}, {0.22f, 0.95f}}), ink);
}

void paint_info_icon(const Painter& painter, Rect rect, Colour ink) {
  painter.fill_circle(rect.at({0.5f, 0.08f}), 1.3f, ink);
  painter.line(rect.at({0.5f, 0.38f}), rect.at({0.5f, 1.05f}), {2, ink});
}

void paint_logo(const Painter& painter, Rect rect) {
  const auto corner = [&](int sixth) {
    return rect.centre() + 0.42f * shorter_side(rect) * direction((static_cast<float>(sixth) - 2.5f) * kPi / 3);
  };
  int first = 0;
  for (const float alpha : {255, 128, 184}) {
    const std::vector<Vec2> face{rect.centre(), corner(first), corner(first + 1), corner(first + 2)};
    painter.fill_polygon(face, gui::theme::kAccent.with_alpha(alpha));
    painter.stroke_polygon(face, {1, gui::theme::kDeepBackground});
    first += 2;
  }
}

void paint_eye_icon(const Painter& painter, Rect rect, bool open) {
  constexpr float kHalfWidth = 6.5f, kHalfHeight = 3.8f;
  const Vec2 centre = rect.centre();
  if (!open)
    return painter.line(centre - Vec2(kHalfWidth, 0), centre + Vec2(kHalfWidth, 0), {1.4f, gui::theme::kMuted});
  for (const float side : {-1.0f, 1.0f}) {
    const auto lid = [&](float t) { return centre + Vec2(kHalfWidth * (2 * t - 1), side * kHalfHeight * arch(t)); };
    painter.polyline(sampled(11, lid), {1.4f, gui::theme::kText});
  }
  painter.fill_circle(centre, 1.9f, gui::theme::kText);
}

gui::Widget eye_button(std::string_view name, bool open) {
  return gui::icon_button(name,
                          [open](const Painter& painter, Rect rect, Colour) { paint_eye_icon(painter, rect, open); },
                          {18, 18}, {0, 0});
}

}  // namespace qeb::ui
