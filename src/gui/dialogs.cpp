#include "gui/dialogs.h"

#include "gui/detail/state.h"

namespace qeb::gui {

std::optional<std::filesystem::path> open_file_dialog(std::vector<FileFilter> filters) {
  return state().platform.choose_file({.kind = FileRequest::Kind::open, .filters = std::move(filters)});
}

std::optional<std::filesystem::path> save_file_dialog(std::vector<FileFilter> filters, std::string default_name) {
  return state().platform.choose_file({FileRequest::Kind::save, std::move(filters), std::move(default_name)});
}

std::optional<std::filesystem::path> folder_dialog() {
  return state().platform.choose_file({.kind = FileRequest::Kind::folder});
}

}  // namespace qeb::gui
