#pragma once

// Parameter values of the ISO 10303-21 clear-text encoding, in which IFC files are written.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace qeb {

// The number of an instance, or none where a parameter names no instance.
using StepRef = std::optional<uint32_t>;

// Asking a value for what it is not gives nothing, so that readers fall back on defaults instead of failing.
struct StepValue {
  struct Null {};
  struct Ref {
    uint32_t id;
  };
  struct Enum {
    std::string word;  // Without its dots.
  };
  using List = std::vector<StepValue>;

  std::variant<Null, Ref, double, std::string, Enum, List> held;

  StepRef ref() const;
  std::optional<double> number() const;
  std::string_view text() const;
  std::string_view word() const;
  bool is_list() const { return std::holds_alternative<List>(held); }
  std::span<const StepValue> elements() const;

  // Null beyond the end of a list.
  const StepValue& operator[](size_t index) const;

  // The references among the elements.
  std::vector<uint32_t> refs() const;
};

// The list of the values in the text between an instance's parentheses. A typed value such as IFCLABEL('x') gives the
// value inside it; whatever is malformed or nested over 64 deep gives Null.
StepValue parse_step_params(std::string_view text);

// Removes the digits at the front of `text` and returns their value modulo 2³².
uint32_t take_instance_number(std::string_view& text);

// Removes the rest of a list, up to and including its closing parenthesis.
void skip_rest_of_list(std::string_view& text);

}  // namespace qeb
