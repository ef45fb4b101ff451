// The system's file dialogs. Each blocks the frame, which then goes on at the time of the answer, and gives nothing
// when it is cancelled.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qeb::gui {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileRequest {
  enum class Kind { open, save, folder };
  Kind kind = Kind::open;
  std::vector<FileFilter> filters;
  std::string default_name;
};

std::optional<std::filesystem::path> open_file_dialog(std::vector<FileFilter> filters);
std::optional<std::filesystem::path> save_file_dialog(std::vector<FileFilter> filters, std::string default_name);
std::optional<std::filesystem::path> folder_dialog();

}  // namespace qeb::gui
