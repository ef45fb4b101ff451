#include <glm/exponential.hpp>

#include "base/parallel.h"
#include "io/ply/body.h"
#include "io/ply/ply.h"

namespace qeb {
namespace {

constexpr std::string_view kBadProperty = "Gaussian element property invalid or missing in PLY";

// The trainer's parameters. It stores the real part of the rotation first.
struct Parameters {
  Vec3 position;
  Vec3 base_color;
  float opacity_logit;
  Vec3 log_scale;
  Vec4 rotation;
};
constexpr std::array<std::string_view, 14> kParameterNames = {"x",      "y",       "z",       "f_dc_0",  "f_dc_1",
                                                              "f_dc_2", "opacity", "scale_0", "scale_1", "scale_2",
                                                              "rot_1",  "rot_2",   "rot_3",   "rot_0"};
using ParameterColumns = std::array<PlyColumn, kParameterNames.size()>;

Result<ParameterColumns> find_parameters(const PlyVertexLayout& layout) {
  ParameterColumns columns;
  for (size_t i = 0; i < columns.size(); ++i) {
    const auto found = std::ranges::find(layout.columns, kParameterNames[i], &PlyColumn::name);
    if (found == layout.columns.end()) return fail("{}", kBadProperty);
    columns[i] = *found;
  }
  return columns;
}

template <class ValueOf>
Gaussian to_gaussian(const ParameterColumns& columns, ValueOf&& value_of) {
  std::array<float, kParameterNames.size()> values;
  std::ranges::transform(columns, values.begin(), value_of);
  const auto [position, color, opacity_logit, log_scale, rotation] = std::bit_cast<Parameters>(values);
  const auto opacity = saturate_cast<uint8_t>(255 / (1 + std::exp(-opacity_logit)));
  return {.rotation = unit_rotation(rotation),
          .position = position,
          .color = {base_color_byte(color.r), base_color_byte(color.g), base_color_byte(color.b), opacity},
          .scale = glm::exp(log_scale)};
}

}  // namespace

Result<std::vector<Gaussian>> decode_ply_gaussians(Bytes file, FunctionRef<Status(uint64_t)> admit) {
  const auto header = QEB_TRY(parse_ply_header(file));
  const PlyElement* element = header.find("vertex");
  if (!element) return fail("Gaussian vertex element not found in PLY");
  const auto layout = PlyVertexLayout::of(header);
  if (!layout) return fail("{}", kBadProperty);
  const auto columns = QEB_TRY(find_parameters(*layout));

  if (header.format != PlyFormat::Ascii) {
    const auto vertices = QEB_TRY(PlyBinaryVertices::locate(file, header, *layout, "PLY data truncated"));
    QEB_TRY(admit(element->count));
    return parallel_map(element->count, [&](size_t i) {
      return to_gaussian(columns,
                         [&](const PlyColumn& column) { return static_cast<float>(vertices.value(i, column)); });
    });
  }

  std::string_view text = seek_ascii_element(file, header, *element);
  QEB_TRY(admit(possible_ascii_vertices(text, header)));
  std::vector<Gaussian> gaussians;
  PlyAsciiVertex vertex(*element, *layout);
  while (gaussians.size() < element->count) {
    if (!vertex.read(take_filled_line(text))) return fail("PLY data truncated");
    bool complete = true;
    gaussians.push_back(to_gaussian(columns, [&](const PlyColumn& column) {
      const auto value = vertex.value<float>(column);
      complete &= value.has_value();
      return value.value_or(0);
    }));
    if (!complete) return fail("{}", kBadProperty);
  }
  return gaussians;
}

}  // namespace qeb
