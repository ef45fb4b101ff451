#include "codec/e57/document.h"

#include <pugixml.hpp>

#include "base/text.h"

namespace qeb::e57 {
namespace {

using Node = pugi::xml_node;

struct FileHeader {
  std::array<char, 8> signature;
  uint32_t major_version;
  uint32_t minor_version;
  uint64_t file_length;
  uint64_t xml_offset;
  uint64_t xml_length;
  uint64_t page_size;
};

bool has_type(Node node, std::string_view type) { return node.attribute("type").value() == type; }

template <class T>
std::optional<T> attribute(Node node, const char* name) {
  return parse_number<T>(trim(node.attribute(name).value()));
}

// Text may be split over several CDATA sections.
std::string text_of(Node node) {
  std::string text;
  for (const Node part : node.children()) text += part.value();
  return to_valid_utf8(text);
}

// An element without content is 0.
std::optional<double> number_of(Node node) {
  if (!node) return std::nullopt;
  const std::string text = text_of(node);
  const auto value = trim(text).empty() ? 0.0 : parse_number<double>(trim(text));
  if (!value || !has_type(node, "ScaledInteger")) return value;
  return *value * attribute<double>(node, "scale").value_or(1) + attribute<double>(node, "offset").value_or(0);
}

// Writers that know no limits put the same number twice, or the whole range of the type.
std::optional<Limits> real_limits(std::optional<double> low, std::optional<double> high) {
  constexpr double kWidestRange = 1e18;
  if (!low || !high || !(*low < *high && *high - *low < kWidestRange)) return std::nullopt;
  return Limits{*low, *high};
}

std::optional<double> end_of(Node parent, std::string_view quantity, std::string_view end) {
  return number_of(parent.child(fmt::format("{}{}", quantity, end).c_str()));
}

std::optional<Limits> parse_limits(Node parent, std::string_view quantity) {
  return real_limits(end_of(parent, quantity, "Minimum"), end_of(parent, quantity, "Maximum"));
}

std::optional<DBounds> parse_bounds(Node node) {
  DBounds bounds;
  for (int axis = 0; axis < 3; ++axis) {
    const std::string_view name = std::string_view("xyz").substr(axis, 1);
    bounds.min[axis] = end_of(node, name, "Minimum").value_or(kNan);
    bounds.max[axis] = end_of(node, name, "Maximum").value_or(kNan);
  }
  return bounds.finite() ? std::optional(bounds) : std::nullopt;
}

Pose parse_pose(Node node) {
  const auto part = [](Node parent, const char* name) { return number_of(parent.child(name)).value_or(0); };
  const Node shift = node.child("translation");
  Pose pose{.translation = {part(shift, "x"), part(shift, "y"), part(shift, "z")}};
  if (const Node turn = node.child("rotation")) {
    pose.rotation = {part(turn, "x"), part(turn, "y"), part(turn, "z"), part(turn, "w")};
  }
  return pose;
}

Field parse_field(Node node, std::string name) {
  Field field{std::move(name), FieldKind::Other};
  if (has_type(node, "Float")) {
    const bool single = std::string_view(node.attribute("precision").value()) == "single";
    field.kind = single ? FieldKind::Float32 : FieldKind::Float64;
    field.limits = real_limits(attribute<double>(node, "minimum"), attribute<double>(node, "maximum"));
  } else if (has_type(node, "Integer") || has_type(node, "ScaledInteger")) {
    field.kind = has_type(node, "Integer") ? FieldKind::Integer : FieldKind::ScaledInteger;
    field.minimum = attribute<int64_t>(node, "minimum").value_or(INT64_MIN);
    field.maximum = attribute<int64_t>(node, "maximum").value_or(INT64_MAX);
    if (field.kind == FieldKind::ScaledInteger) {
      field.scale = attribute<double>(node, "scale").value_or(1);
      field.offset = attribute<double>(node, "offset").value_or(0);
    }
    const auto scaled = [&](int64_t raw) { return static_cast<double>(raw) * field.scale + field.offset; };
    if (field.maximum != INT64_MAX) field.limits = real_limits(scaled(field.minimum), scaled(field.maximum));
  }
  return field;
}

// The fields are the leaves of the prototype, in document order.
Status add_fields(Node parent, int depth, std::vector<Field>& fields) {
  constexpr int kMaxDepth = 32;
  if (depth > kMaxDepth) return fail("the E57 prototype is nested too deeply");
  for (const Node node : parent.children()) {
    if (has_type(node, "Structure") || has_type(node, "Vector")) {
      QEB_TRY(add_fields(node, depth + 1, fields));
    } else if (node.type() == pugi::node_element) {
      fields.push_back(parse_field(node, depth == 0 ? node.name() : ""));
    }
  }
  return {};
}

Result<Scan> parse_scan(Node node) {
  const Node points = node.child("points"), colors = node.child("colorLimits");
  const auto record_count = attribute<uint64_t>(points, "recordCount");
  const auto section_offset = attribute<uint64_t>(points, "fileOffset");
  if (!record_count || !section_offset) return fail("an E57 scan does not say where its points are");
  Scan scan{
      .record_count = *record_count,
      .section_offset = *section_offset,
      .pose = parse_pose(node.child("pose")),
      .bounds = parse_bounds(node.child("cartesianBounds")),
      .intensity_limits = parse_limits(node.child("intensityLimits"), "intensity"),
      .color_limits = {parse_limits(colors, "colorRed"), parse_limits(colors, "colorGreen"),
                       parse_limits(colors, "colorBlue")},
  };
  QEB_TRY(add_fields(points.child("prototype"), 0, scan.fields));
  return scan;
}

Image parse_image(Node node) {
  constexpr std::pair<const char*, Projection> kRepresentations[] = {
      {"pinholeRepresentation", Projection::Pinhole},
      {"sphericalRepresentation", Projection::Spherical},
      {"cylindricalRepresentation", Projection::Cylindrical},
      {"visualReferenceRepresentation", Projection::Preview},
  };
  Image image{.pose = parse_pose(node.child("pose"))};
  if (const Node name = node.child("name")) image.name = text_of(name);
  for (const auto& [element, projection] : kRepresentations) {
    const Node representation = node.child(element);
    const Node blob = representation.child(representation.child("jpegImage") ? "jpegImage" : "pngImage");
    if (!blob) continue;
    image.projection = projection;
    image.picture = {attribute<uint64_t>(blob, "fileOffset").value_or(0),
                     attribute<uint64_t>(blob, "length").value_or(0)};
    break;
  }
  return image;
}

Result<std::vector<uint8_t>> read_xml(Bytes file) {
  if (!as_text(file).starts_with("ASTM-E57")) return fail("not an E57 file");
  const Pages pages(file, Checksums::Verify);
  const auto header = QEB_TRY(pages.read<FileHeader>(0));
  if (header.major_version != 1)
    return fail("unsupported E57 version {}.{}", header.major_version, header.minor_version);
  if (header.page_size != kPageBytes) return fail("unsupported E57 page size {}", header.page_size);
  if (header.file_length > file.size()) return fail("the E57 file is cut short");
  return pages.read(to_logical(header.xml_offset), header.xml_length);
}

}  // namespace

Result<uint32_t> Field::bit_width() const {
  if (!is_integer()) return kind == FieldKind::Float32 ? 32 : kind == FieldKind::Float64 ? 64 : 0;
  if (maximum < minimum) return fail("integer field has max below min");
  return std::bit_width(static_cast<uint64_t>(wrapping_sub(maximum, minimum)));
}

std::optional<size_t> Scan::find(std::string_view name) const {
  for (size_t i = fields.size(); i-- > 0;) {
    if (fields[i].name == name && fields[i].kind != FieldKind::Other) return i;
  }
  return std::nullopt;
}

Result<Document> read_document(Bytes file) {
  auto text = QEB_TRY(read_xml(file));
  pugi::xml_document xml;
  const auto parsed = xml.load_buffer_inplace(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return fail("the E57 XML section is damaged: {}", parsed.description());
  const Node root = xml.child("e57Root");
  if (!root) return fail("the E57 XML section has no root");

  Document document;
  for (const Node node : root.child("data3D").children("vectorChild"))
    document.scans.push_back(QEB_TRY(parse_scan(node)));
  for (const Node node : root.child("images2D").children("vectorChild")) document.images.push_back(parse_image(node));
  return document;
}

Result<std::vector<uint8_t>> read_blob(Bytes file, const Blob& blob) {
  constexpr uint64_t kSectionHeaderBytes = 16;
  return Pages(file, Checksums::Verify).read(to_logical(blob.section_offset) + kSectionHeaderBytes, blob.length);
}

}  // namespace qeb::e57
