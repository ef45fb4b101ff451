#include "io/ifc/step_value.h"

#include "base/text.h"

namespace qeb {
namespace {

constexpr int kMaxListDepth = 64;

// Removes up to `count` characters from the front of `text` and returns them.
std::string_view take(std::string_view& text, size_t count) {
  const std::string_view taken = text.substr(0, count);
  text.remove_prefix(taken.size());
  return taken;
}

std::string take_string(std::string_view& text) {
  std::string value;
  for (size_t quote; (quote = text.find('\'')) != text.npos;) {
    value += take(text, quote);
    text.remove_prefix(1);
    if (!text.starts_with('\'')) return value;
    value += take(text, 1);
  }
  text = {};
  return value;
}

StepValue take_number(std::string_view& text) {
  const auto is_part = [](char c) { return is_digit(c) || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e'; };
  size_t length = 1;
  while (length < text.size() && is_part(text[length])) ++length;
  const auto number = parse_number<double>(take(text, length));
  return number ? StepValue{*number} : StepValue{};
}

StepValue take_list(std::string_view& text, int depth);

StepValue take_typed_value(std::string_view& text, int depth) {
  take(text, text.find_first_of("(),"));
  if (!text.starts_with('(')) return {};
  text.remove_prefix(1);
  StepValue inner = take_list(text, depth + 1);
  return inner.elements().empty() ? StepValue{} : std::move(std::get<StepValue::List>(inner.held).front());
}

StepValue take_value(std::string_view& text, int depth) {
  const char first = text.front();
  if (is_digit(first) || first == '-' || first == '+') return take_number(text);
  text.remove_prefix(1);
  switch (first) {
    case '#': return {StepValue::Ref{take_instance_number(text)}};
    case '$':
    case '*': return {};
    case '\'': return {take_string(text)};
    case '(': return take_list(text, depth + 1);
    case '.': {
      const std::string_view word = take(text, text.find('.'));
      take(text, 1);
      return {StepValue::Enum{std::string(word)}};
    }
    default: return take_typed_value(text, depth);
  }
}

StepValue take_list(std::string_view& text, int depth) {
  if (depth > kMaxListDepth) {
    skip_rest_of_list(text);
    return {};
  }
  StepValue::List values;
  values.reserve(3);  // Most lists are points or triangles.
  while (!text.empty() && text.front() != ')') {
    if (is_space(text.front()) || text.front() == ',') {
      text.remove_prefix(1);
    } else {
      values.push_back(take_value(text, depth));
    }
  }
  take(text, 1);
  return {std::move(values)};
}

}  // namespace

StepRef StepValue::ref() const {
  const auto* reference = std::get_if<Ref>(&held);
  return reference ? StepRef(reference->id) : std::nullopt;
}

std::optional<double> StepValue::number() const {
  const auto* value = std::get_if<double>(&held);
  return value ? std::optional(*value) : std::nullopt;
}

std::string_view StepValue::text() const {
  const auto* value = std::get_if<std::string>(&held);
  return value ? *value : std::string_view();
}

std::string_view StepValue::word() const {
  const auto* value = std::get_if<Enum>(&held);
  return value ? value->word : std::string_view();
}

std::span<const StepValue> StepValue::elements() const {
  const auto* list = std::get_if<List>(&held);
  return list ? *list : std::span<const StepValue>();
}

const StepValue& StepValue::operator[](size_t index) const {
  static const StepValue null;
  return index < elements().size() ? elements()[index] : null;
}

std::vector<uint32_t> StepValue::refs() const {
  std::vector<uint32_t> ids;
  for (const StepValue& element : elements()) {
    if (const StepRef id = element.ref()) ids.push_back(*id);
  }
  return ids;
}

StepValue parse_step_params(std::string_view text) { return take_list(text, 0); }

uint32_t take_instance_number(std::string_view& text) {
  uint32_t id = 0;
  for (; !text.empty() && is_digit(text.front()); text.remove_prefix(1)) id = id * 10 + (text.front() - '0');
  return id;
}

void skip_rest_of_list(std::string_view& text) {
  // A doubled apostrophe leaves the string and enters it again, so it needs no case of its own.
  bool in_string = false;
  for (size_t depth = 1; depth > 0 && !text.empty(); text.remove_prefix(1)) {
    const char c = text.front();
    in_string ^= c == '\'';
    if (!in_string) depth += (c == '(') - (c == ')');
  }
}

}  // namespace qeb
