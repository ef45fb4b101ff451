#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "base/log.h"
#include "gui/shell/window.h"
#include "os/crash.h"
#include "os/memory.h"
#include "ui/frame.h"

namespace qeb {
namespace {

// The first argument that is not an option.
std::optional<fs::path> start_path(std::span<char*> arguments) {
  for (const std::string_view argument : arguments) {
    if (!argument.starts_with("--")) return argument;
  }
  return std::nullopt;
}

Status run(const std::optional<fs::path>& path) {
  const auto window = QEB_TRY(gui::Window::open(
      {.application = "QEB", .title = "QEB — 3D Data Viewer", .size = {1440, 900}, .min_size = {960, 600}}));
  window->device().set_error_handler([](const gpu::DeviceError& error) { os::log_gpu_error(error.message); });

  App app(window->device(), window->format());
  if (!app.self_test) window->keep_layout_in(config_dir() / "layout.json");
  if (path) open_path(app, *path);
  window->run([&] { ui::update(app); });
  if (!on_exit(app)) {
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
  }
  return {};
}

}  // namespace
}  // namespace qeb

int main(int argc, char** argv) {
  qeb::os::install_crash_hook();
  qeb::os::return_large_blocks_when_freed();
  qeb::log::configure_from_environment();
  qeb::log::use_standard_output();
  const qeb::Status outcome = qeb::run(qeb::start_path(std::span(argv, argc).subspan(argc > 0 ? 1 : 0)));
  if (!outcome) qeb::log::plain("Error: {}", outcome.error().chain());
  return outcome ? EXIT_SUCCESS : EXIT_FAILURE;
}
