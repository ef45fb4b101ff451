#include "io/export/usda_writer.h"

#include "base/text.h"
#include "io/export/output.h"

namespace qeb {
namespace {

using namespace std::string_view_literals;

constexpr size_t kCoordinateDecimals = 6;
constexpr size_t kColourDecimals = 5;
constexpr std::string_view kPerVertex = R"( (interpolation = "vertex"))";

float srgb_to_linear(uint8_t channel) {
  static const auto kLinear = [] {
    std::array<float, 256> table;
    for (size_t i = 0; i < table.size(); ++i) {
      const float encoded = i / 255.0f;
      table[i] = encoded <= 0.04045f ? encoded / 12.92f : std::pow((encoded + 0.055f) / 1.055f, 2.4f);
    }
    return table;
  }();
  return kLinear[channel];
}

void append_tuple(RowBlock& text, Vec3 value, size_t decimals = kCoordinateDecimals) {
  for (int axis = 0; axis < 3; ++axis) {
    text.append(axis == 0 ? "("sv : ", "sv);
    append_fixed(text, value[axis], decimals);
  }
  text.push_back(')');
}

template <class AppendItem>
void write_array(os::FileWriter& file, std::string_view declaration, size_t count, AppendItem append_item,
                 std::string_view metadata = {}) {
  file.print("        {} = [", declaration);
  write_text_rows(file, count, [&](RowBlock& text, size_t i) {
    if (i > 0) text.append(", "sv);
    append_item(text, i);
  });
  file.print("]{}\n", metadata);
}

void write_repeated(os::FileWriter& file, std::string_view declaration, size_t count, std::string_view item) {
  write_array(file, declaration, count, [&](RowBlock& text, size_t) { text.append(item); });
}

void write_points(os::FileWriter& file, const Bounds& bounds, size_t count, FunctionRef<Vec3(size_t)> position) {
  write_array(file, "float3[] extent", 2,
              [&](RowBlock& text, size_t i) { append_tuple(text, i ? bounds.max : bounds.min); });
  file.write_text("\n");
  write_array(file, "point3f[] points", count, [&](RowBlock& text, size_t i) { append_tuple(text, position(i)); });
}

void write_colours(os::FileWriter& file, size_t count, FunctionRef<Rgb8(size_t)> colour) {
  const auto append_colour = [&](RowBlock& text, size_t i) {
    const Rgb8 srgb = colour(i);
    append_tuple(text, {srgb_to_linear(srgb.r), srgb_to_linear(srgb.g), srgb_to_linear(srgb.b)}, kColourDecimals);
  };
  write_array(file, "color3f[] primvars:displayColor", count, append_colour, kPerVertex);
}

struct Prim {
  std::string_view type;
  std::string_view default_name;
};

Status write_stage(const fs::path& path, Prim prim, DVec3 origin, UsdUpAxis up, WriteContents write_attributes) {
  static constexpr std::string_view kOpening = R"(#usda 1.0
(
    defaultPrim = "World"
    metersPerUnit = 1
    upAxis = "{}"
)

def Xform "World"
{{
    double3 xformOp:translate = ({:.6f}, {:.6f}, {:.6f})
    uniform token[] xformOpOrder = ["xformOp:translate"]

    def {} "{}"
    {{
)";
  const std::string stem = path.stem();
  const std::string name = usd_prim_name(!stem.empty() && is_valid_utf8(stem) ? stem : prim.default_name);
  return write_replacing(path, "creating", [&](os::FileWriter& file) {
    file.print(kOpening, std::to_underlying(up), origin.x, origin.y, origin.z, prim.type, name);
    write_attributes(file);
    file.write_text("    }\n}\n");
  });
}

// In metres: wide enough for a cloud of this size to look solid.
float point_width(const Bounds& bounds) {
  const float diagonal = bounds.diagonal();
  return std::isfinite(diagonal) ? std::clamp(diagonal / 1500, 0.001f, 0.5f) : 0.01f;
}

}  // namespace

std::string usd_prim_name(std::string_view name) {
  std::string identifier;
  for (const char32_t c : decode_utf8(name)) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    identifier += allowed ? static_cast<char>(c) : '_';
  }
  return identifier.empty() || is_digit(identifier.front()) ? "_" + identifier : identifier;
}

Status write_usda_mesh(const fs::path& path, const MeshData& mesh, UsdUpAxis up) {
  const size_t vertices = mesh.positions.size();
  if (vertices == 0) return fail("the mesh has no vertices");
  if (mesh.indices.size() % 3 != 0) return fail("index count is not a multiple of 3");

  return write_stage(path, {"Mesh", "Surface"}, mesh.origin, up, [&](os::FileWriter& file) {
    write_points(file, mesh.bounds(), vertices, [&](size_t i) { return mesh.positions[i]; });
    write_repeated(file, "int[] faceVertexCounts", mesh.triangle_count(), "3");
    write_array(file, "int[] faceVertexIndices", mesh.indices.size(),
                [&](RowBlock& text, size_t i) { append_integer(text, mesh.indices[i]); });
    if (mesh.normals.size() == vertices) {
      const auto append_normal = [&](RowBlock& text, size_t i) { append_tuple(text, mesh.normals[i]); };
      write_array(file, "normal3f[] primvars:normals", vertices, append_normal, kPerVertex);
    }
    if (mesh.colors.size() == vertices) write_colours(file, vertices, [&](size_t i) { return Rgb8(mesh.colors[i]); });
    file.write_text("        uniform token subdivisionScheme = \"none\"\n");
  });
}

Result<uint64_t> write_usda_cloud(const fs::path& path, const ExportCloud& cloud, UsdUpAxis up) {
  const size_t count = cloud.row_count();
  if (count == 0) return fail("the cloud has no points");
  if (count > kMaxUsdaPoints) {
    return fail(
        "{} points is too many for a USDA stage (limit {}); decimate first — text USD is roughly 30 bytes a point",
        count, kMaxUsdaPoints);
  }

  const Bounds bounds = cloud.bounds();
  QEB_TRY(write_stage(path, {"Points", "Cloud"}, cloud.origin, up, [&](os::FileWriter& file) {
    write_points(file, bounds, count, [&](size_t row) { return cloud.point(row).pos; });
    write_repeated(file, "float[] widths", count, fmt::format("{:.4f}", point_width(bounds)));
    if (cloud.with_colours) write_colours(file, count, [&](size_t row) { return rgb_of(cloud.point(row).color); });
  }));
  return count;
}

}  // namespace qeb
