#include "io/ifc/model.h"

#include <algorithm>

#include "base/text.h"

namespace qeb {
namespace {

constexpr size_t kTypicalInstanceBytes = 60;

std::string_view data_section(std::string_view text) {
  const size_t marker = text.find("DATA;");
  const size_t start = marker == text.npos ? 0 : marker;
  const size_t end = std::min(text.rfind("ENDSEC;"), text.size());
  return text.substr(start, saturating_sub(end, start));
}

template <class Skipped>
void skip_while(std::string_view& text, Skipped skipped) {
  while (!text.empty() && skipped(text.front())) text.remove_prefix(1);
}

}  // namespace

IfcModel::IfcModel(std::string_view text) : text_(text) {
  QEB_CHECK(text.size() <= kMaxTextBytes);
  entities_.reserve(text.size() / kTypicalInstanceBytes);
  for (std::string_view rest = data_section(text); !rest.empty();) {
    if (rest.starts_with("/*")) {
      const size_t end = rest.find("*/", 2);
      rest.remove_prefix(end == rest.npos ? rest.size() : end + 2);
    } else {
      const bool starts_instance = rest.front() == '#';
      rest.remove_prefix(1);
      if (starts_instance) index_instance(rest);
    }
  }
  if (!std::ranges::is_sorted(ids_)) std::ranges::sort(ids_);
}

void IfcModel::index_instance(std::string_view& rest) {
  const uint32_t id = take_instance_number(rest);
  skip_while(rest, is_space);
  if (!rest.starts_with('=')) return;
  rest.remove_prefix(1);
  const std::string_view named = rest;
  skip_while(rest, [](char c) { return c != '(' && c != ';'; });
  if (!rest.starts_with('(')) return;
  const std::string_view name = trim(named.substr(0, named.size() - rest.size()));

  rest.remove_prefix(1);
  const std::string_view onward = rest;
  skip_rest_of_list(rest);
  const std::string_view params = onward.substr(0, saturating_sub(onward.size() - rest.size(), 1));
  if (entities_.insert_or_assign(id, EntityRecord{span_of(name), span_of(params)}).second) ids_.push_back(id);
}

IfcModel::TextSpan IfcModel::span_of(std::string_view part) const {
  return {static_cast<uint32_t>(part.data() - text_.data()), static_cast<uint32_t>(part.size())};
}

std::string_view IfcModel::name(StepRef id) const {
  const auto found = id ? entities_.find(*id) : entities_.end();
  if (found == entities_.end()) return {};
  return text_.substr(found->second.name.start, found->second.name.length);
}

StepValue IfcModel::params(StepRef id) const {
  const auto found = id ? entities_.find(*id) : entities_.end();
  if (found == entities_.end()) return {};
  return parse_step_params(text_.substr(found->second.params.start, found->second.params.length));
}

}  // namespace qeb
