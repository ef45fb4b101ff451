#include "gui/dialogs.h"

#include <algorithm>

#include "gui/detail/state.h"

namespace qeb::gui {
namespace {

// The user may take a while over a dialog, so the rest of the frame happens at the time of the answer.
std::optional<std::filesystem::path> ask(const FileRequest& request) {
  State& gui = state();
  auto answer = gui.platform.choose_file(request);
  gui.frame.time = std::max(gui.frame.time, gui.platform.current_time());
  return answer;
}

}  // namespace

std::optional<std::filesystem::path> open_file_dialog(std::vector<FileFilter> filters) {
  return ask({.kind = FileRequest::Kind::open, .filters = std::move(filters)});
}

std::optional<std::filesystem::path> save_file_dialog(std::vector<FileFilter> filters, std::string default_name) {
  return ask({FileRequest::Kind::save, std::move(filters), std::move(default_name)});
}

std::optional<std::filesystem::path> folder_dialog() { return ask({.kind = FileRequest::Kind::folder}); }

}  // namespace qeb::gui
