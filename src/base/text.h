#pragma once

// Text is UTF-8. Nothing here depends on the locale.

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qeb {

constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view text);

// Only ASCII letters change.
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
bool equals_ignoring_case(std::string_view a, std::string_view b);

// Every field, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);
std::vector<std::string_view> split_whitespace(std::string_view text);

// Removes the first line, with its LF or CR LF, from `text` and returns it without them.
std::string_view take_line(std::string_view& text);

// Removes the first run of non-space characters from `text` and returns it; empty when there is none.
std::string_view take_word(std::string_view& text);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// Replaces each malformed sequence by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
std::u32string decode_utf8(std::string_view bytes);
std::string encode_utf8(std::u32string_view characters);

namespace detail {
// The infinity or zero that a well-formed decimal number beyond a float's range rounds to.
double out_of_range_value(std::string_view number);
}  // namespace detail

// The number that the whole of `text` spells. A leading "+" is allowed; floats accept "inf", "infinity" and "nan" in
// any case and round to infinity or zero beyond their range; integers outside their range give none.
template <class T>
  requires std::is_arithmetic_v<T>
std::optional<T> parse_number(std::string_view text) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size() || text.ends_with(')')) return std::nullopt;
  if constexpr (std::floating_point<T>) {
    if (error == std::errc::result_out_of_range) return static_cast<T>(detail::out_of_range_value(text));
  }
  return error == std::errc() ? std::optional(value) : std::nullopt;
}

// The fewest decimal digits that read back as the same value, never with an exponent: "1", "0.1", "inf", "NaN".
std::string shortest_decimal(float value);
std::string shortest_decimal(double value);

}  // namespace qeb
