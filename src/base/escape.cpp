#include "base/escape.h"

#include "base/text.h"

namespace qeb {
namespace {
bool is_control(char c) { return static_cast<uint8_t>(c) < 0x20; }
}  // namespace

std::string xml_escape(std::string_view text) {
  std::string escaped;
  for (const char c : to_valid_utf8(text)) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\t':
      case '\n':
      case '\r': escaped += c; break;
      default: escaped += is_control(c) ? std::string_view("\uFFFD") : std::string_view(&c, 1);
    }
  }
  return escaped;
}

std::string html_escape(std::string_view text) { return replace_all(xml_escape(text), "'", "&#39;"); }

std::string json_escape(std::string_view text) {
  std::string escaped;
  for (const char c : to_valid_utf8(text)) {
    if (is_control(c)) {
      escaped += fmt::format("\\u{:04x}", static_cast<int>(c));
      continue;
    }
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == text.npos) return std::string(text);
  return '"' + replace_all(text, "\"", "\"\"") + '"';
}

std::string base64(Bytes bytes) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(div_ceil(bytes.size(), 3) * 4, '=');
  for (size_t in = 0, out = 0; in < bytes.size(); in += 3, out += 4) {
    const size_t present = std::min<size_t>(3, bytes.size() - in);
    uint32_t group = 0;
    for (size_t i = 0; i < present; ++i) group |= bytes[in + i] << (16 - 8 * i);
    for (size_t i = 0; i <= present; ++i) text[out + i] = kAlphabet[group >> (18 - 6 * i) & 63];
  }
  return text;
}

}  // namespace qeb
