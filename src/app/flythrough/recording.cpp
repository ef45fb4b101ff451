#include "app/flythrough/recording.h"

#include "app/app.h"
#include "app/flythrough/flythrough_state.h"
#include "base/text.h"

namespace qeb {

void start_flythrough_recording(App& app, double now) {
  app.flythrough->recording.emplace(now);
  app.messages.status("⏺ Recording flythrough — navigate, then toggle Rec off.");
}

void record_flythrough_key(App& app, double now) {
  if (app.flythrough->recording && !app.view.arrival_glide) app.flythrough->recording->record(app.view.camera, now);
}

void stop_flythrough_recording(App& app) {
  FlythroughState& state = *app.flythrough;
  const auto recording = std::exchange(state.recording, std::nullopt);
  if (!recording) return;
  CameraPath& path = state.camera_path.emplace(CameraPath{.origin = app.scene.scene_origin, .keys = recording->keys()});
  if (app.scene.source_path) path.source = to_valid_utf8(app.scene.source_path->native());

  if (!state.has_flight()) return app.messages.status("Recording too short — fly around a bit while recording.");
  app.messages.status("Recorded {} keys ({:.1f}s). File › Export Flythrough…", path.keys.size(), path.duration());
}

void save_flythrough(App& app, const fs::path& file) {
  if (!app.flythrough->camera_path) return app.messages.status("No flythrough recorded yet.");
  const Status written = write_camera_path(*app.flythrough->camera_path, file);
  if (!written) return app.messages.status("Save failed: {}", written.error().chain());
  app.messages.status("Saved {}", file);
}

void open_flythrough(App& app, const fs::path& file) {
  auto path = read_camera_path(file);
  if (!path) return app.messages.status("Open failed: {}", path.error().chain());
  app.messages.status("Loaded flythrough ({} keys).", path->keys.size());
  app.flythrough->camera_path = *std::move(path);
}

}  // namespace qeb
