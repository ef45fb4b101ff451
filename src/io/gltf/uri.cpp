#include "io/gltf/uri.h"

#include <charconv>

#include "os/file.h"

namespace qeb {
namespace {

Result<std::vector<uint8_t>> decode_base64(std::string_view text) {
  static constexpr auto kDigitValues = [] {
    constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<int8_t, 256> values;
    values.fill(-1);
    for (size_t i = 0; i < kDigits.size(); ++i) values[kDigits[i]] = i;
    return values;
  }();
  while (text.ends_with('=')) text.remove_suffix(1);

  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t bits = 0;
  int bit_count = 0;
  for (const uint8_t digit : text) {
    if (kDigitValues[digit] < 0) return fail("invalid base64 data");
    bits = bits << 6 | kDigitValues[digit];
    bit_count += 6;
    if (bit_count >= 8) bytes.push_back(bits >> (bit_count -= 8));
  }
  return bytes;
}

// A percent sign without two hexadecimal digits stands for itself.
std::string decode_percents(std::string_view text) {
  std::string decoded;
  while (!text.empty()) {
    uint8_t code = 0;
    const bool is_escape = text.size() >= 3 && text[0] == '%' &&
                           std::from_chars(text.data() + 1, text.data() + 3, code, 16).ptr == text.data() + 3;
    decoded += is_escape ? static_cast<char>(code) : text[0];
    text.remove_prefix(is_escape ? 3 : 1);
  }
  return decoded;
}

}  // namespace

Result<Bytes> GltfResources::fetch(std::string_view uri) {
  constexpr std::string_view kBase64Mark = ";base64,";
  if (const size_t mark = uri.find(kBase64Mark); uri.starts_with("data:") && mark != uri.npos)
    return decoded_.emplace_back(QEB_TRY(decode_base64(uri.substr(mark + kBase64Mark.size()))));

  const std::string name = decode_percents(uri);
  const bool has_scheme = uri.find(':') < uri.find('/');
  if (has_scheme || name.starts_with('/') || name.contains('\0')) return fail("unsupported URI scheme");
  if (!os::is_regular_file(folder_ / name)) return fail("{} is missing or not a regular file", uri);
  return files_.emplace_back(QEB_TRY(context(os::MappedFile::open(folder_ / name), "reading {}", uri))).bytes();
}

}  // namespace qeb
