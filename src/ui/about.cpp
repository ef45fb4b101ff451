#include "ui/about.h"

#include "app/app.h"
#include "base/version.h"
#include "gui/gui.h"
#include "io/cache/index_cache.h"
#include "io/cache/location.h"
#include "io/cache/prune.h"
#include "os/file.h"
#include "os/process.h"
#include "os/program.h"

namespace qeb::ui {
namespace {

std::string gigabytes(uint64_t bytes) { return fmt::format("{:.1f} GB", static_cast<double>(bytes) / 1e9); }

void header() {
  const gui::Scope row = gui::row({.height = 42});
  const gui::Canvas mark = gui::drawing({34, 34});
  const gui::Rect diamond = mark.rect.shrunk(5);
  using namespace gui::anchor;
  mark.painter.fill_polygon({diamond.at(kTop), diamond.at(kRight), diamond.at(kBottom), diamond.at(kLeft)},
                            gui::theme::kAccent);
  const gui::Scope name = gui::column({.spacing = 0});
  gui::label("QEB").size(22).strong();
  gui::label(fmt::format("Version {}", program_version())).muted();
}

void credits(App& app) {
  constexpr std::pair<std::string_view, std::string_view> kCredits[] = {
      {"Made by", "The QEB project"},
      {"Built on", "Vulkan, Dear ImGui, GLFW, FreeType, GTK, oneTBB, Open CASCADE and other open libraries"},
      {"Typefaces", "Inter and DejaVu"},
  };
  const gui::Scope grid = gui::grid("credits", {.spacing = {12, 4}, .row_height = 0});
  for (const auto& [role, names] : kCredits) {
    gui::label(role).muted();
    gui::label(names);
  }
  gui::label("Read more").muted();
  if (gui::link("User guide")) open_user_guide(app);
}

void index_cache_section(App& app) {
  if (!app.index_cache_bytes) app.index_cache_bytes = lod_cache_size();
  const gui::Scope row = gui::row();
  gui::label("Local index cache").muted();
  gui::label(gigabytes(*app.index_cache_bytes));
  const gui::Scope right = gui::right_aligned();
  if (gui::button("Clear").tip("Delete indexes held in the local cache. Files stay untouched; the next open of a large "
                               "file rebuilds its index.\n\nIndexes written beside their source file are not counted "
                               "here and are not cleared — they live next to your data and go when it does.")) {
    request_confirmation(app, pending::ClearCache{});
  }
}

std::string_view index_location_note(SourceLocation location, bool beside_source) {
  if (location == SourceLocation::Local && !beside_source) {
    return "This file's index is in the local cache because the file's folder cannot be written";
  }
  switch (location) {
    case SourceLocation::Synced:
      return "This file's index is in the local cache because the file is in a synced folder, and a multi-GB index "
             "would upload on every rebuild";
    case SourceLocation::RemovableOrNetwork:
      return "This file's index is in the local cache because the file is on a removable or network drive";
    default: return "This file's index sits beside it";
  }
}

void index_path_row(const fs::path& index) {
  const gui::Scope row = gui::row();
  if (auto right = gui::right_aligned()) {
    if (gui::button("Reveal").tip("Show this index in the file manager")) {
      std::ignore = os::is_regular_file(index) ? os::show_in_file_manager(index)
                                               : os::open_with_desktop(os::absolute_path(index).parent_path());
    }
    if (const auto file = os::file_info(index); file && file->size > 0)
      gui::note("· " + gigabytes(file->size)).size(11);
  }
  gui::note(index.native()).size(11).monospace().wrap();
}

void about_window_ui(App& app) {
  header();
  gui::label("A frugal viewer for point clouds, Gaussian splats, meshes, voxels, BIM and CAD that runs on the GPU.");
  gui::separator();
  credits(app);
  gui::separator();
  index_cache_section(app);
  if (const auto& source = app.scene.source_path) {
    // An index that could not be written beside its source is in the per-user cache instead.
    const fs::path index = current_index_cache(*source).value_or(preferred_cache_path(*source));
    gui::note(index_location_note(classify_source_location(*source), index == sidecar_cache_path(*source))).size(11);
    index_path_row(index);
  }
  gui::note("Everything runs on this computer; your data never leaves it.");
}

}  // namespace

void about_window(App& app) {
  if (auto window = gui::tool_window("About QEB", app.windows.about, {.width = 360, .centred = true})) {
    about_window_ui(app);
  } else {
    app.index_cache_bytes.reset();
  }
}

void open_user_guide(App& app) {
  const fs::path guide = os::program_directory() / "qeb-guide.md";
  if (!os::is_regular_file(guide)) return app.messages.notify_error("The user guide is missing: {}", guide);
  if (const Status opened = os::open_with_desktop(guide); !opened) {
    return app.messages.notify_error("Could not open the user guide, {}: {}", guide, opened.error().chain());
  }
  app.messages.status("Opening the user guide, {}", guide);
}

}  // namespace qeb::ui
