#include "base/display.h"

#include <cmath>

#include "base/numeric.h"
#include "base/text.h"

namespace qeb {

std::string format_thousands(uint64_t count) {
  std::string digits = std::to_string(count);
  for (size_t end = digits.size(); end > 3; end -= 3) digits.insert(end - 3, 1, ',');
  return digits;
}

std::string format_count(uint64_t count, std::string_view noun) {
  return fmt::format("{} {}{}", format_thousands(count), noun, count == 1 ? "" : "s");
}

std::string format_duration(double seconds) {
  const auto whole = saturate_cast<uint64_t>(std::round(seconds));
  if (whole >= 3600) return fmt::format("{}h {}m", whole / 3600, whole % 3600 / 60);
  if (whole >= 60) return fmt::format("{}m {}s", whole / 60, whole % 60);
  return fmt::format("{}s", whole);
}

std::string format_density(double density, int decimals) {
  if (density > 0 && density < 1) decimals = std::max(decimals, 1 - static_cast<int>(std::floor(std::log10(density))));
  return fmt::format("{:.{}f}", density, decimals);
}

std::string ellipsize_middle(std::string_view text, size_t max) {
  std::u32string characters = decode_utf8(text);
  if (characters.size() > max && max > 0) characters.replace(max / 2, characters.size() - (max - 1), U"…");
  return encode_utf8(characters);
}

std::string shortened_path(const fs::path& path, size_t max) {
  const std::string whole = to_valid_utf8(path.native());
  if (decode_utf8(whole).size() <= max || !path.has_filename() || !path.has_parent_path()) return whole;
  const std::string name = to_valid_utf8(path.filename().native());
  const size_t name_length = decode_utf8(name).size();
  // Room for the separator and a character of the folders on either side of the "…".
  if (name_length + 4 > max) return ellipsize_middle(name, max);
  return ellipsize_middle(to_valid_utf8(path.parent_path().native()), max - name_length - 1) +
         fs::path::preferred_separator + name;
}

std::string display_name(const fs::path& path, std::string_view fallback) {
  const fs::path name = path.has_filename() ? path.filename() : path.parent_path().filename();
  return to_valid_utf8(name.empty() || name == ".." ? fallback : name.native());
}

}  // namespace qeb
