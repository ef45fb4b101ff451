#include "app/app.h"

#include "app/export/export_state.h"
#include "app/flythrough/flythrough_state.h"
#include "app/panorama/panorama_state.h"
#include "app/project/project.h"
#include "app/report/report_state.h"
#include "app/self_test/self_test.h"
#include "app/view/quality.h"
#include "render/video_writer.h"

namespace qeb {

App::App(gpu::Device& device, gpu::Format target_format)
    : renderer(device, target_format),
      prefs_file(load_prefs()),
      settings(prefs_file.prefs),
      gpu_limits(device.limits()),
      has_ffmpeg(ffmpeg_available()),
      self_test(chaos->chaos_on) {
  choose_startup_quality(*this, device.adapter());
}

App::~App() = default;

bool is_busy(const App& app) {
  return app.chaos->chaos_on || any_job_running() || app.exports->image || app.view.arrival_glide || app.scene.splats ||
         app.flythrough->recording || app.flythrough->exporting || app.scene.panoramas->current ||
         app.renderer.has_pending_work();
}

void quit(App& app, IfUnsaved if_unsaved) {
  if (if_unsaved == IfUnsaved::Ask && has_unsaved_changes(app)) return request_confirmation(app, pending::Quit{});
  app.quit_approved = true;
}

bool on_exit(App& app) {
  constexpr std::chrono::seconds kGraceForJobs{2};
  if (!app.self_test) flush_prefs(app.prefs_file);
  cancel_all_jobs();
  return wait_for_job_threads(kGraceForJobs);
}

}  // namespace qeb
