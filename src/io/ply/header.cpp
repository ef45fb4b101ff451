#include "io/ply/header.h"

#include "base/text.h"
#include "io/ply/ply.h"
#include "io/reader.h"

namespace qeb {
namespace {

using enum PlyType::Kind;

constexpr std::pair<std::string_view, PlyType> kTypes[] = {
    {"char", {1, Signed}},  {"int8", {1, Signed}},     {"uchar", {1, Unsigned}},  {"uint8", {1, Unsigned}},
    {"short", {2, Signed}}, {"int16", {2, Signed}},    {"ushort", {2, Unsigned}}, {"uint16", {2, Unsigned}},
    {"int", {4, Signed}},   {"int32", {4, Signed}},    {"uint", {4, Unsigned}},   {"uint32", {4, Unsigned}},
    {"int64", {8, Signed}}, {"uint64", {8, Unsigned}}, {"float", {4, Float}},     {"float32", {4, Float}},
    {"double", {8, Float}}, {"float64", {8, Float}},
};

PlyFormat parse_format(std::string_view name) {
  if (name == "binary_little_endian") return PlyFormat::BinaryLittleEndian;
  return name == "binary_big_endian" ? PlyFormat::BinaryBigEndian : PlyFormat::Ascii;
}

PlyProperty parse_property(std::span<const std::string_view> words) {
  const std::string_view type = at_or(words, 1, "");
  if (type != "list") return {std::string(at_or(words, 2, "")), ply_type(type)};
  return {std::string(at_or(words, 4, "")), ply_type(at_or(words, 3, "int")), ply_type(at_or(words, 2, "uchar"))};
}

void parse_line(std::string_view line, PlyHeader& header) {
  const auto words = split_whitespace(line);
  const std::string_view keyword = at_or(words, 0, "");
  if (keyword == "format") {
    header.format = parse_format(at_or(words, 1, ""));
  } else if (keyword == "element") {
    header.elements.push_back(
        {std::string(at_or(words, 1, "")), parse_number<uint64_t>(at_or(words, 2, "")).value_or(0)});
  } else if (keyword == "property" && !header.elements.empty()) {
    header.elements.back().properties.push_back(parse_property(words));
  }
}

// The offset of the line that begins with the word "end_header".
std::optional<size_t> find_header_end(std::string_view text) {
  for (std::string_view rest = text; !rest.empty();) {
    const size_t start = text.size() - rest.size();
    std::string_view line = take_line(rest);
    if (take_word(line) == "end_header") return start;
  }
  return std::nullopt;
}

Result<std::optional<PlyHeader>> probe_header(const fs::path& path) {
  constexpr size_t kProbeBytes = 65536;
  const auto file = QEB_TRY(map_source(path, "PLY"));
  auto header = parse_ply_header(file.bytes().first(std::min(file.size(), kProbeBytes)));
  return header ? std::optional(*std::move(header)) : std::nullopt;
}

}  // namespace

PlyType ply_type(std::string_view name) {
  for (const auto& [known, type] : kTypes) {
    if (known == name) return type;
  }
  return {4, Unsigned};
}

const PlyElement* PlyHeader::find(std::string_view name) const {
  const auto found = std::ranges::find(elements.rbegin(), elements.rend(), name, &PlyElement::name);
  return found == elements.rend() ? nullptr : &*found;
}

uint64_t PlyHeader::count_of(std::string_view element) const {
  const PlyElement* found = find(element);
  return found ? found->count : 0;
}

bool PlyHeader::is_splat() const {
  const PlyElement* vertex = find("vertex");
  return vertex && std::ranges::any_of(vertex->properties, [](const PlyProperty& property) {
           return !property.count_type && (property.name.starts_with("f_dc_") || property.name.starts_with("scale_"));
         });
}

Result<PlyHeader> parse_ply_header(Bytes file) {
  const std::string_view text = as_text(file);
  if (text.size() < 4 || !text.starts_with("ply")) return fail("not a PLY file");
  const auto end = find_header_end(text);
  if (!end) return fail("PLY header missing end_header");
  const size_t last_line_feed = text.find('\n', *end);
  if (last_line_feed == text.npos) return fail("PLY header is not terminated: no data after end_header");
  QEB_TRY(require_utf8(text.substr(0, *end), "PLY header not UTF-8"));

  PlyHeader header{.data_offset = last_line_feed + 1};
  for (std::string_view lines = text.substr(0, *end); !lines.empty();) parse_line(take_line(lines), header);
  return header;
}

Result<bool> ply_is_gaussian_splat(const fs::path& path) {
  const auto header = QEB_TRY(probe_header(path));
  return header && header->is_splat();
}

Result<bool> ply_has_faces(const fs::path& path) {
  const auto header = QEB_TRY(probe_header(path));
  return header && header->face_count() > 0 && !header->is_splat();
}

}  // namespace qeb
