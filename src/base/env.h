#pragma once

// Settings from environment variables. An unset or unparsable value gives the default.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/text.h"

namespace qeb::env {

std::optional<std::string> text(const char* name);

// Set to anything, even to nothing.
bool is_set(const char* name);

// On by default; "0" turns it off.
bool on_unless_zero(const char* name);

// On by default; "0" and "false" (in any case) turn it off.
bool on_unless_false(const char* name);

// Off by default; "1" and "true" (in any case) turn it on.
bool off_unless_true(const char* name);

// The parsed value as it stands, NaN included.
template <class T>
std::optional<T> number(const char* name) {
  const auto value = text(name);
  return value ? parse_number<T>(*value) : std::nullopt;
}

// The value clamped to low..high; NaN gives `fallback`.
template <class T>
T number(const char* name, T fallback, std::type_identity_t<T> low, std::type_identity_t<T> high) {
  const T value = number<T>(name).value_or(fallback);
  return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

}  // namespace qeb::env
