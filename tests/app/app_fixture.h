#pragma once

#include <thread>

#include "app/app.h"
#include "app/scene/install.h"
#include "support/clouds.h"
#include "support/gpu.h"

namespace qeb::test {

// The real App on the test device, without an interface and with private configuration and cache folders.
class AppTest : public testing::Test {
 protected:
  void install(PointCloud cloud) { install_dataset(app, must(make_dataset("cloud", std::move(cloud))), 0); }

  // Calls `poll` until no job is awaited.
  template <class Poll>
  void finish_jobs(Poll poll) {
    for (poll(); any_job_running(); poll()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void load(const fs::path& path, LoadAs load_as = LoadAs::Scene) {
    start_load(app, path, load_as);
    finish_jobs([&] { poll_loader(app, 0); });
  }

  // The view at the end of any glide, 160 by 120 pixels.
  std::vector<uint8_t> picture() {
    step_arrival_glide(app.view, 1e6);
    return app.renderer.render_headless(frame_params(app, app.view.camera, {160, 120})).rgba;
  }

  TempDir folder;
  ScopedEnv private_config{"APPDATA", folder / "config"};
  ScopedEnv private_cache{"LOCALAPPDATA", folder / "cache"};
  ScopedEnv no_ffmpeg{"QEB_FFMPEG", folder / "no-ffmpeg"};
  gpu::Device device = checked_device();
  App app{device, gpu::Format::Rgba8Unorm};
};

}  // namespace qeb::test
