#include "ui/tour.h"

#include "app/app.h"
#include "app/scene/install.h"
#include "gui/gui.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

struct StepText {
  std::string_view title;
  std::string_view body;
};

// In the order of TourStep.
constexpr StepText kSteps[kTourStepCount] = {
    {"Welcome to QEB",
     "QEB makes massive 3D feel effortless: point clouds, gaussian splats, meshes, full BIM models. Give me 60 seconds "
     "and you'll be flying through worlds like a pro."},
    {"Give it a world",
     "Drop any .las / .laz / .e57 / .ply / .spz / .glb / .ifc / .step onto the window, or press the button below and "
     "I'll build you a city on the spot."},
    {"Take the controls",
     "Drag to orbit, right-drag to pan, scroll to zoom. See the glowing button in the toolbar? That's Fly mode. Press "
     "it and steer with WASD like a game."},
    {"Make it beautiful",
     "The glowing controls on the right set the look. Toggle SURFELS for the photoreal finish, or tap the Premium "
     "quality chip. Eco keeps 10-year-old laptops smooth."},
    {"The toolbox",
     "The glowing toolbar holds the rest: 2D floor plans and sections, measurements (distance, area, volume), voxel "
     "view, flythrough recording straight to MP4."},
    {"One click of understanding",
     "The glowing CLASSIFY button labels your world: floors, walls, ceilings, wires, pylons, coloured automatically. "
     "Try it."},
    {"Take it home",
     "The glowing File menu exports everything: the cloud in PLY, LAS or CSV with your labels and fields, meshes as "
     "glTF. What you make here is yours to keep."},
};

constexpr float kSlideInSeconds = 0.7f;
// A little past the slide-in, so that it is drawn where it stops.
constexpr float kSlideInRepaintSeconds = 0.8f;
constexpr float kCelebrationSeconds = 1.8f;

float wave(double radians_per_second) { return static_cast<float>(std::sin(radians_per_second * gui::frame_time())); }

void spotlight(gui::Rect control) {
  const gui::Rect screen = gui::screen_rect(), hole = control.expanded(8);
  const gui::Rect around[] = {{screen.min, {screen.max.x, hole.min.y}},
                              {{screen.min.x, hole.max.y}, screen.max},
                              {{screen.min.x, hole.min.y}, {hole.min.x, hole.max.y}},
                              {{hole.max.x, hole.min.y}, {screen.max.x, hole.max.y}}};
  const gui::Painter dimmer = gui::middle_painter();
  for (const gui::Rect band : around) dimmer.fill_rect(band, theme::kBlack.with_alpha(110));

  const gui::Painter painter = gui::foreground_painter();
  const float pulse = 0.5f + 0.5f * wave(2.6);
  const auto halo = [&](float gap, float alpha) {
    painter.stroke_rect(control.expanded(gap), {3, theme::kAccent.with_alpha(alpha)}, gap + 10);
  };
  halo(14 + 5 * pulse, 40 + 40 * pulse);
  halo(8 + 3 * pulse, 90 + 60 * pulse);
  painter.stroke_rect(control.expanded(4), {2.2f, theme::kAccent}, 9);
  gui::repaint();
}

void tour_step_dots(int step) {
  const gui::Scope row = gui::row({.spacing = 4, .height = 14});
  for (int dot = 0; dot < kTourStepCount; ++dot) {
    const gui::Canvas area = gui::drawing({16, 14});
    const Vec2 centre = area.rect.centre();
    if (dot < step) {
      area.painter.fill_circle(centre, 4, theme::kAccent);
      area.painter.polyline({centre + Vec2(-2, 0), centre + Vec2(-0.5f, 1.7f), centre + Vec2(2.2f, -1.8f)},
                            {1.4f, theme::kBlack});
    } else if (dot == step) {
      const float radius = 5 + 0.8f * wave(4);
      area.painter.fill_circle(centre, radius + 3, theme::kAccent.faded(0.25f));
      area.painter.fill_circle(centre, radius, theme::kAccent);
    } else {
      area.painter.fill_circle(centre, 3, theme::kWhite.with_alpha(40));
    }
  }
  const gui::Scope right = gui::right_aligned();
  gui::note(fmt::format("{}/{}", step + 1, kTourStepCount)).size(11);
}

std::string_view main_button_label(TourStep step, bool done) {
  if (step == TourStep::Welcome) return "Start the tour";
  if (step == TourStep::Export) return "Finish ★";
  return done ? "Nice, next" : "Next";
}

void button_row(App& app) {
  const gui::Scope row = gui::row();
  const bool done = tour_step_done(app);
  const bool offers_city = app.tour.step == TourStep::Load && !done;
  if (offers_city && gui::button("★ Generate a demo city").fill(theme::kAccent.faded(0.85f))) {
    open_demo_scene(app, DemoScene::TerrainCity, gui::frame_time());
  }
  const std::string_view label = main_button_label(app.tour.step, done);
  if (offers_city ? gui::button(label) : gui::primary_button(label)) advance_tour(app, gui::frame_time());
  if (done) gui::label("⏺ done").size(11.5f).colour(theme::kGreen);
  const gui::Scope right = gui::right_aligned();
  if (gui::button("Skip tour").tip("Replay anytime from Help › Guided tour")) finish_tour(app);
}

void tour_card(App& app, float seconds_shown) {
  const float eased = 1 - std::pow(1 - std::min(seconds_shown / kSlideInSeconds, 1.0f), 3.0f);
  const gui::Frame frame{.margin = {26, 20},
                         .fill = theme::kBackground,
                         .stroke = {1, theme::kAccent.with_alpha(204)},
                         .radius = 12,
                         .shadow = theme::kWindowFrame.shadow};
  const gui::Scope card = gui::floating("Tour", {.frame = frame,
                                                 .anchor = gui::anchor::kBottomLeft,
                                                 .offset = {268, -56 + 26 * (1 - eased)},
                                                 .width = 520,
                                                 .foreground = true,
                                                 .opacity = eased});
  const int step = std::to_underlying(app.tour.step);
  tour_step_dots(step);
  gui::space(6);
  gui::label(kSteps[step].title).size(19).strong();
  gui::label(kSteps[step].body).size(14);
  if (app.tour.step == TourStep::Welcome) gui::note("Made by the QEB project, on open-source libraries.");
  gui::space(8);
  button_row(app);
}

void confetti(Vec2 origin, float seconds) {
  constexpr int kParticles = 26;
  if (seconds >= kCelebrationSeconds) return;
  gui::repaint();
  const gui::Painter painter = gui::foreground_painter().faded(0.9f * (1 - seconds / kCelebrationSeconds));
  for (int particle = 0; particle < kParticles; ++particle) {
    const auto i = static_cast<float>(particle);
    const float angle = kTau * i / kParticles + std::sin(1.7f * i);
    const float speed = 60 + 50 * (0.5f + 0.5f * std::sin(2.3f * i));
    const Vec2 velocity(std::cos(angle) * speed, 0.6f * std::sin(angle) * speed - 20);
    painter.fill_circle(origin + velocity * seconds, 1.6f + 0.7f * static_cast<float>(particle % 3),
                        particle % 3 == 0 ? theme::kAccent : theme::kWhite);
  }
}

}  // namespace

void tour_overlay_ui(App& app) {
  Tour& tour = app.tour;
  if (!tour.running) return;
  const double now = gui::frame_time();
  if (!tour.shown_at) {
    tour.shown_at = now;
    tour.camera_baseline = app.view.camera;
  }
  const auto anchors = std::exchange(tour.tour_anchors, {});
  if (const auto anchor = anchors.find(tour.step); anchor != anchors.end())
    spotlight({anchor->second.first, anchor->second.second});
  const auto seconds_shown = static_cast<float>(now - *tour.shown_at);
  tour_card(app, seconds_shown);
  if (tour.last_step_reached_at)
    confetti(gui::last_rect().at(gui::anchor::kTop), static_cast<float>(now - *tour.last_step_reached_at));
  if (seconds_shown < kSlideInRepaintSeconds || tour_step_done(app)) gui::repaint();
}

void mark_tour_anchor(App& app, TourStep step, gui::Rect rect) {
  if (app.tour.running) app.tour.tour_anchors[step] = {rect.min, rect.max};
}

}  // namespace qeb::ui
