#include "gui/detail/layout_memory.h"

#include <charconv>

#include "base/json.h"
#include "os/atomic_file.h"
#include "os/file.h"

namespace qeb::gui {
namespace {

// Far more panels and sections than the interface has.
constexpr size_t kMostEntries = 4096;

std::string key_of(Id id) { return fmt::format("{:016x}", id); }

std::optional<Id> id_of(std::string_view key) {
  Id id = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id, 16);
  return error == std::errc() && end == key.data() + key.size() ? std::optional(id) : std::nullopt;
}

template <class T>
void read_entries(const Json& document, std::string_view name, std::map<Id, T>& entries) {
  const auto found = document.is_object() ? document.find(name) : document.end();
  if (found == document.end() || !found->is_object()) return;
  for (const auto& [key, value] : found->items()) {
    T entry{};
    const auto id = id_of(key);
    if (entries.size() < kMostEntries && id && read_json(value, entry)) entries[*id] = entry;
  }
}

template <class T>
Json entries_document(const std::map<Id, T>& entries) {
  Json document = Json::object();
  for (const auto& [id, value] : entries) document[key_of(id)] = value;
  return document;
}

}  // namespace

LayoutMemory LayoutMemory::read(std::filesystem::path file) {
  LayoutMemory memory;
  if (const auto document = parse_json(os::read_file(file).value_or(""))) {
    read_entries(*document, "panel_widths", memory.panel_widths_);
    read_entries(*document, "open_sections", memory.open_sections_);
  }
  std::erase_if(memory.panel_widths_, [](const auto& entry) { return !std::isfinite(entry.second); });
  memory.file_ = std::move(file);
  return memory;
}

std::optional<float> LayoutMemory::panel_width(Id panel) const {
  const auto found = panel_widths_.find(panel);
  return found == panel_widths_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<bool> LayoutMemory::section_open(Id section) const {
  const auto found = open_sections_.find(section);
  return found == open_sections_.end() ? std::nullopt : std::optional(found->second);
}

void LayoutMemory::set_panel_width(Id panel, float width) {
  if (panel_width(panel) != width) changed_ = true;
  panel_widths_[panel] = width;
}

void LayoutMemory::set_section_open(Id section, bool open) {
  if (section_open(section) != open) changed_ = true;
  open_sections_[section] = open;
}

void LayoutMemory::save() {
  if (!std::exchange(changed_, false) || file_.empty()) return;
  const Json document = {{"panel_widths", entries_document(panel_widths_)},
                         {"open_sections", entries_document(open_sections_)}};
  std::ignore = os::create_directories(file_.parent_path());
  std::ignore = os::replace_file(file_, bytes_of(pretty_json(document)));
}

}  // namespace qeb::gui
