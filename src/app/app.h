#pragma once

#include "app/confirmation.h"
#include "app/load/loader.h"
#include "app/messages.h"
#include "app/placing/alignment.h"
#include "app/prefs/prefs_file.h"
#include "app/scene/scene_state.h"
#include "app/tour.h"
#include "app/view/view.h"
#include "render/renderer.h"

namespace qeb {

// Which of the tool windows that outlast a scene are open.
struct Windows {
  bool about = false;
  bool measure = false;
  bool convert = false;
  bool surface_mesh = false;
  bool clean_mesh = false;
  bool align = false;
  bool splat_merge = false;
  bool review_expanded = false;
};

// All of the program's state. It belongs to the interface thread; jobs own or share their inputs and never see it.
// User actions are free functions in the file of their subject. They check their own preconditions and take paths and
// the time as arguments, so that the interface, the tests and the self-test can all call them.
struct App {
  // Loads the preferences and, on a first start, chooses a quality that suits the GPU.
  App(gpu::Device& device, gpu::Format target_format);
  App(const App&) = delete;
  ~App();

  Renderer renderer;
  Messages messages;
  PrefsFile prefs_file;
  Prefs settings;
  View view;
  Windows windows;
  Tour tour = tour_at_startup();
  AlignSettings aligning;
  Loader loader;
  SceneState scene;
  Indirect<struct ExportState> exports;
  Indirect<struct ReportState> report;
  Indirect<struct FlythroughState> flythrough;
  Indirect<struct PanoramaSettings> panorama_settings;
  Indirect<struct ChaosRun> chaos;

  uint64_t next_item_id = 0;
  std::optional<uint64_t> index_cache_bytes;  // The size of the per-user cache, once measured.
  gpu::Limits gpu_limits;
  bool has_ffmpeg;
  bool self_test;              // Nothing asks for confirmation, and no preferences are saved.
  bool quit_approved = false;  // Nothing holds the program back any more; the window closes.
};

// Whether frames should follow each other without a pause.
bool is_busy(const App& app);

// Closes the window, once unsaved changes are saved or given up.
void quit(App& app, IfUnsaved if_unsaved = IfUnsaved::Ask);

// Saves the preferences, cancels the jobs and waits briefly for them. False if one is still at work; the process must
// then end without running destructors.
bool on_exit(App& app);

}  // namespace qeb
