#include "base/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/bytes.h"

namespace qeb {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// Removes one character from `bytes`, or the longest start of one if it is malformed (Unicode 15, table 3-7).
std::optional<char32_t> take_character(std::string_view& bytes) {
  const auto lead = static_cast<uint8_t>(bytes.front());
  bytes.remove_prefix(1);
  if (lead < 0x80) return lead;
  if (lead < 0xC2 || lead > 0xF4) return std::nullopt;

  const int followers = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  uint8_t lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  uint8_t highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  char32_t character = lead & (0x3F >> followers);
  for (int i = 0; i < followers; ++i, lowest = 0x80, highest = 0xBF) {
    if (bytes.empty()) return std::nullopt;
    const auto next = static_cast<uint8_t>(bytes.front());
    if (next < lowest || next > highest) return std::nullopt;
    character = character << 6 | (next & 0x3F);
    bytes.remove_prefix(1);
  }
  return character;
}

template <class T>
std::string shortest_fixed(T value) {
  if (std::isnan(value)) return "NaN";
  std::array<char, 400> digits;  // The smallest double has 324 decimals.
  return {digits.data(), std::to_chars(digits.begin(), digits.end(), value, std::chars_format::fixed).ptr};
}

}  // namespace

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::string to_lower(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), lower);
  return result;
}

std::string to_upper(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), upper);
  return result;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) { return std::ranges::equal(a, b, {}, lower, lower); }

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (size_t end; (end = text.find(separator)) != text.npos; text.remove_prefix(end + 1)) {
    fields.push_back(text.substr(0, end));
  }
  fields.push_back(text);
  return fields;
}

std::vector<std::string_view> split_whitespace(std::string_view text) {
  std::vector<std::string_view> words;
  for (auto word = take_word(text); !word.empty(); word = take_word(text)) words.push_back(word);
  return words;
}

std::string_view take_line(std::string_view& text) {
  std::string_view line = text.substr(0, text.find('\n'));
  text.remove_prefix(std::min(line.size() + 1, text.size()));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::string_view take_word(std::string_view& text) {
  const auto first = std::ranges::find_if_not(text, is_space);
  const auto last = std::find_if(first, text.end(), is_space);
  text = {last, text.end()};
  return {first, last};
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  for (size_t hit; !from.empty() && (hit = text.find(from)) != text.npos; text.remove_prefix(hit + from.size())) {
    result.append(text.substr(0, hit)).append(to);
  }
  return result.append(text);
}

std::string to_valid_utf8(std::string_view bytes) {
  return is_valid_utf8(bytes) ? std::string(bytes) : encode_utf8(decode_utf8(bytes));
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    // Text files are mostly ASCII, which passes eight bytes at a time.
    if (bytes.size() >= 8 && (load_le<uint64_t>(bytes_of(bytes).data()) & 0x8080808080808080) == 0) {
      bytes.remove_prefix(8);
    } else if (!take_character(bytes)) {
      return false;
    }
  }
  return true;
}

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string characters;
  while (!bytes.empty()) characters += take_character(bytes).value_or(kReplacementCharacter);
  return characters;
}

std::string encode_utf8(std::u32string_view characters) {
  constexpr std::array<uint8_t, 4> kLeadBits = {0x00, 0xC0, 0xE0, 0xF0};
  std::string bytes;
  for (const char32_t character : characters) {
    const int followers = (character >= 0x80) + (character >= 0x800) + (character >= 0x10000);
    bytes += static_cast<char>(kLeadBits[followers] | character >> 6 * followers);
    for (int i = followers - 1; i >= 0; --i) bytes += static_cast<char>(0x80 | (character >> 6 * i & 0x3F));
  }
  return bytes;
}

double detail::out_of_range_value(std::string_view number) {
  const std::string_view mantissa = number.substr(0, number.find_first_of("eE"));
  const std::string_view exponent = number.substr(std::min(mantissa.size() + 1, number.size()));
  const auto point = static_cast<double>(std::min(mantissa.find('.'), mantissa.size()));
  const double magnitude =
      point - static_cast<double>(mantissa.find_first_of("123456789")) + parse_number<double>(exponent).value_or(0);
  const double value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return number.starts_with('-') ? -value : value;
}

std::string shortest_decimal(float value) { return shortest_fixed(value); }
std::string shortest_decimal(double value) { return shortest_fixed(value); }

}  // namespace qeb
