#include "app/app.h"
#include "app/flythrough/flythrough_state.h"
#include "app/flythrough/recording.h"
#include "app/flythrough/video_export.h"
#include "gui/gui.h"
#include "ui/flythrough/flythrough_ui.h"

namespace qeb::ui {
namespace {

using gui::theme::kAccent;

constexpr gui::Font kBadgeFont{13, gui::Face::monospace};
constexpr gui::Colour kBadgeFill = gui::Colour::premultiplied(8, 9, 13, 217);
constexpr Vec2 kBadgeBelowTop{0, 22};
constexpr Vec2 kBadgePadding{36, 10};
constexpr Vec2 kBadgeDotInset{14, 0};
constexpr Vec2 kBadgeTextInset{26, 0};

std::string recording_text(const PathRecorder& recording, double now) {
  return fmt::format("REC  {:.1f}s · {} keys", recording.elapsed(now), recording.keys().size());
}

void paint_badge(const gui::Canvas& view, std::string_view text, gui::Colour accent) {
  const auto pill = gui::Rect::centred(view.rect.at(gui::anchor::kTop) + kBadgeBelowTop,
                                       gui::text_size(text, kBadgeFont) + kBadgePadding);
  const Vec2 left = pill.at(gui::anchor::kLeft);
  view.painter.frame(pill, {.fill = kBadgeFill, .stroke = {1, accent.faded(0.8f)}, .radius = 6});
  view.painter.fill_circle(left + kBadgeDotInset, 4, accent);
  view.painter.text(left + kBadgeTextInset, gui::anchor::kLeft, text, gui::theme::kWhite, kBadgeFont);
}

}  // namespace

void record_flythrough_section(App& app, double now) {
  const FlythroughState& state = *app.flythrough;
  if (state.recording) {
    if (gui::button("Stop recording").colour(kAccent)) stop_flythrough_recording(app);
  } else if (gui::button("Record flythrough")
                 .enabled(app.scene.has_points())
                 .tip("Capture the camera as you navigate; export it to MP4 below.")) {
    start_flythrough_recording(app, now);
  }
  if (state.recording) gui::label(recording_text(*state.recording, now)).colour(kAccent);

  if (state.has_flight()) {
    const CameraPath& path = *state.camera_path;
    gui::label(fmt::format("Recorded: {:.1f}s · {} keys", path.duration(), path.keys.size())).muted();
  }
  if (gui::button("Export video(s)…")
          .enabled(state.has_flight() && !state.exporting)
          .tip("Choose render modes and bake one MP4 each.")) {
    open_flythrough_export(app);
  }
  if (state.exporting) gui::label(app.messages.status_line).colour(kAccent);
}

void paint_flythrough_badge(const App& app, const gui::Canvas& view, double now) {
  if (const auto& recording = app.flythrough->recording) {
    paint_badge(view, recording_text(*recording, now), kAccent);
  } else if (const auto& job = app.flythrough->exporting) {
    paint_badge(view, fmt::format("Exporting flythrough  {}/{}", job->frame_index, job->cameras.size()),
                gui::theme::kGreen);
  }
}

}  // namespace qeb::ui
