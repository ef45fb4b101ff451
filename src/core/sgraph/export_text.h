#pragma once

// What the exports of a scene graph share.

#include <span>

#include "base/escape.h"
#include "base/format.h"
#include "core/sgraph/scene_graph.h"

namespace qeb::sgraph_text {

template <class... Args>
void append(std::string& text, fmt::format_string<Args...> format, Args&&... args) {
  fmt::format_to(std::back_inserter(text), format, std::forward<Args>(args)...);
}

inline std::string fixed(double value, int decimals) {
  return std::isnan(value) ? "NaN" : fmt::format("{:.{}f}", value, decimals);
}

inline std::string_view class_text(const GraphObject& object, std::span<const std::string> class_names) {
  return object.class_id && *object.class_id < class_names.size() ? class_names[*object.class_id]
                                                                  : std::string_view("object");
}

}  // namespace qeb::sgraph_text
