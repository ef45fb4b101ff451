#include "base/env.h"

#include <cstdlib>

namespace qeb::env {

std::optional<std::string> text(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

bool is_set(const char* name) { return text(name).has_value(); }

bool on_unless_zero(const char* name) { return text(name) != "0"; }

bool on_unless_false(const char* name) {
  const std::string value = to_lower(text(name).value_or(""));
  return value != "0" && value != "false";
}

bool off_unless_true(const char* name) {
  const std::string value = to_lower(text(name).value_or(""));
  return value == "1" || value == "true";
}

}  // namespace qeb::env
