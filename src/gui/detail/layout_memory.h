// The layout that the user has made, kept in a file between runs: the widths of side panels and which sections are
// open, by the identity of each.
#pragma once

#include <filesystem>
#include <map>
#include <optional>

namespace qeb::gui {

using Id = uint64_t;

class LayoutMemory {
 public:
  // Without a file nothing is kept. An unreadable or damaged one counts as empty.
  static LayoutMemory read(std::filesystem::path file);

  std::optional<float> panel_width(Id panel) const;
  std::optional<bool> section_open(Id section) const;
  void set_panel_width(Id panel, float width);
  void set_section_open(Id section, bool open);

  // Writes what changed since the last call, if there is a file. A failure is not reported: the layout is a comfort.
  void save();

 private:
  std::filesystem::path file_;
  std::map<Id, float> panel_widths_;
  std::map<Id, bool> open_sections_;
  bool changed_ = false;
};

}  // namespace qeb::gui
