#include "app/app.h"
#include "app/panorama/markers.h"
#include "app/panorama/panorama.h"
#include "app/panorama/panorama_state.h"
#include "base/display.h"
#include "gui/gui.h"
#include "ui/panorama/panorama_ui.h"

namespace qeb::ui {
namespace {

using gui::Colour;

constexpr float kOpacityPerKeyPress = 0.1f;

constexpr gui::Frame kStripFrame{.margin = {10, 8}, .fill = Colour::premultiplied(8, 10, 13, 224), .radius = 8};
constexpr Vec2 kStripAboveBottom{0, -108};  // Clear of the measure bar.
constexpr size_t kStripNameCharacters = 16;

constexpr Colour kMarker{150, 214, 232};
constexpr Colour kRestingMarker = kMarker.faded(0.62f);  // The cloud shows through a marker not pointed at.
constexpr Colour kMarkerHalo = Colour::premultiplied(45, 64, 70, 77);
constexpr float kHoveredMarkerGrowth = 1.6f;
constexpr float kMinShadowedRadius = 4;
constexpr gui::Frame kNameBox{.margin = {6, 3}, .fill = Colour::premultiplied(8, 10, 14, 230), .radius = 4};
constexpr Vec2 kNameOffset{12, -8};

void leave_station(App& app) {
  exit_panorama(app);
  app.messages.status("Left the panorama.");
}

void opacity_keys(App& app) {
  const float& opacity = app.panorama_settings->opacity;
  if (gui::key_pressed(gui::character_key('['))) set_panorama_opacity(app, opacity - kOpacityPerKeyPress);
  if (gui::key_pressed(gui::character_key(']'))) set_panorama_opacity(app, opacity + kOpacityPerKeyPress);
}

void control_strip(App& app, std::string_view station_name, gui::Rect viewport) {
  const float width = std::clamp(viewport.width() - 24, 180.0f, 430.0f);
  const gui::Scope strip = gui::floating("Panorama", {.frame = kStripFrame,
                                                      .within = viewport,
                                                      .anchor = gui::anchor::kBottom,
                                                      .offset = kStripAboveBottom,
                                                      .width = width - 2 * kStripFrame.margin.x});
  const gui::Scope row = gui::row();
  if (auto right = gui::right_aligned()) {
    if (gui::button("Exit").tip("Leave the panorama (Esc)")) leave_station(app);
  }
  gui::label(ellipsize_middle(station_name, kStripNameCharacters)).size(12).tip(station_name);

  float percent = 100 * app.panorama_settings->opacity;
  if (gui::slider("Blend", percent, 0, 100, {.format = {.decimals = 0, .suffix = "%"}})
          .no_caption()
          .width(std::clamp(width - 210, 60.0f, 150.0f))
          .tip("Blend the photo against the cloud — [ and ] also work")) {
    set_panorama_opacity(app, percent / 100);
  }
}

void paint_marker(const gui::Painter& painter, const StationMarker& marker, bool hovered) {
  const float radius = hovered ? kHoveredMarkerGrowth * marker.radius : marker.radius;
  const Colour ink = hovered ? kMarker : kRestingMarker;
  if (radius > kMinShadowedRadius) {
    painter.fill_circle(marker.centre + Vec2(0, radius / 2), radius / 2,
                        gui::theme::kBlack.with_alpha(hovered ? 40 : 24));
  }
  painter.fill_circle(marker.centre, 0.34f * radius, ink);
  painter.stroke_circle(marker.centre, radius, {hovered ? 1.6f : 1.1f, ink});
  if (hovered) painter.stroke_circle(marker.centre, 1.7f * radius, {1, kMarkerHalo});
}

}  // namespace

void panorama_overlay(App& app, const gui::Canvas& view) {
  const PanoramaView& panoramas = *app.scene.panoramas;
  if (!panoramas.current) return;
  if (!gui::typing()) {
    if (gui::consume_key(gui::Key::escape)) return leave_station(app);
    opacity_keys(app);
  }
  control_strip(app, panoramas.stations[*panoramas.current].name, view.rect);
}

void station_markers(App& app, const gui::Canvas& view) {
  const std::vector<StationMarker> markers = visible_station_markers(app);
  const StationMarker* hovered = view.pointer ? marker_at(markers, *view.pointer) : nullptr;
  for (const StationMarker& marker : markers) paint_marker(view.painter, marker, &marker == hovered);
  if (!hovered) return;
  view.painter.boxed_text(hovered->centre + kNameOffset, gui::anchor::kTopLeft,
                          app.scene.panoramas->stations[hovered->station].name, kNameBox, gui::theme::kWhite, {12});
  if (view.clicked) load_panorama_image(app, hovered->station);
}

}  // namespace qeb::ui
