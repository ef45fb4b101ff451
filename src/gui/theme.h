// The look of the interface: its palette, text styles, spacing and frames.
#pragma once

#include "gui/colour.h"
#include "gui/geometry.h"

namespace qeb::gui {

enum class Face : uint8_t { regular, strong, monospace };

struct Font {
  float size = 13.5f;
  Face face = Face::regular;
};

struct Shadow {
  Vec2 offset{0};
  float blur = 0;
  Colour colour;
};

// The box around a panel, card or floating area.
struct Frame {
  Vec2 margin{0};  // left and right, top and bottom
  Colour fill;
  Stroke stroke;
  float radius = 0;
  Shadow shadow;
};

namespace theme {

inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kBackground{20, 23, 29};
inline constexpr Colour kDeepBackground{9, 11, 15};
inline constexpr Colour kFaintBackground{26, 30, 38};
inline constexpr Colour kHoverBackground{40, 46, 56};
inline constexpr Colour kBorder{38, 43, 53};
inline constexpr Colour kHoverBorder{45, 92, 150};
inline constexpr Colour kText{226, 230, 236};
inline constexpr Colour kMuted{139, 147, 161};
inline constexpr Colour kAccent{74, 158, 255};
inline constexpr Colour kSelection = kAccent.with_alpha(77);
inline constexpr Colour kPressed = kAccent.with_alpha(140);
inline constexpr Colour kPrimary{45, 92, 150};  // the fill of a window's main button
inline constexpr Colour kDanger{175, 80, 72, 191};
inline constexpr Colour kGreen{91, 214, 138};
inline constexpr Colour kAmber{233, 176, 74};
inline constexpr Colour kRed{233, 106, 96};

inline constexpr Font kHeading{17, Face::strong};
inline constexpr Font kBody{13.5f};
inline constexpr Font kSmall{11.5f};
inline constexpr Font kMonospace{12.5f, Face::monospace};

inline constexpr Vec2 kItemSpacing{8, 8};
inline constexpr Vec2 kButtonPadding{10, 5};
inline constexpr float kControlHeight = 24;
inline constexpr float kControlRadius = 6;
inline constexpr float kIndent = 18;
inline constexpr float kSliderWidth = 130;
inline constexpr float kDisabledOpacity = 0.42f;

inline constexpr Stroke kBorderStroke{1, kBorder};
inline constexpr Frame kPanelFrame{.margin = {8, 2}, .fill = kBackground};
inline constexpr Frame kCardFrame{.margin = {8, 6}, .fill = kFaintBackground, .stroke = kBorderStroke, .radius = 8};
inline constexpr Frame kWindowFrame{.margin = {10, 10},
                                    .fill = kBackground,
                                    .stroke = kBorderStroke,
                                    .radius = 10,
                                    .shadow = {{0, 8}, 24, kBlack.with_alpha(110)}};
inline constexpr Frame kPopupFrame{.margin = {8, 8},
                                   .fill = kBackground,
                                   .stroke = kBorderStroke,
                                   .radius = 8,
                                   .shadow = {{0, 4}, 14, kBlack.with_alpha(90)}};
// A bar of tools that floats over the 3D view.
inline constexpr Frame kToolBarFrame{.margin = {10, 7},
                                     .fill = {19, 22, 28, 245},
                                     .stroke = kBorderStroke,
                                     .radius = 12,
                                     .shadow = {{0, 6}, 20, kBlack.with_alpha(120)}};

}  // namespace theme
}  // namespace qeb::gui
