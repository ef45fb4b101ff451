#include "io/export/html_viewer.h"

#include "base/escape.h"
#include "base/text.h"
#include "io/export/html_viewer_page.h"
#include "io/export/output.h"

namespace qeb {
namespace {

constexpr float kMinExtent = 1e-6f;
constexpr uint16_t kLightGrey565 = 0xCE59;

uint16_t quantise(float fraction) { return saturate_cast<uint16_t>(std::round(fraction * UINT16_MAX)); }

uint16_t to_rgb565(Rgb8 colour) { return (colour.r & 0xF8) << 8 | (colour.g & 0xFC) << 3 | colour.b >> 3; }

template <class T>
std::string script_array(const glm::vec<3, T>& v) {
  return fmt::format("[{},{},{}]", shortest_decimal(v.x), shortest_decimal(v.y), shortest_decimal(v.z));
}

void write_points(os::FileWriter& file, const ExportCloud& cloud) {
  const Bounds bounds = cloud.bounds();
  const Vec3 extent = glm::max(bounds.size(), kMinExtent);
  const auto positions = parallel_map(cloud.row_count(), [&](size_t row) {
    const Vec3 fraction = (cloud.point(row).pos - bounds.min) / extent;
    return std::array{quantise(fraction.x), quantise(fraction.y), quantise(fraction.z)};
  });
  const auto colours = parallel_map(cloud.row_count(), [&](size_t row) {
    return cloud.with_colours ? to_rgb565(rgb_of(cloud.point(row).color)) : kLightGrey565;
  });

  file.print("const N={}, MN={}, EX={}, O={};\n", cloud.row_count(), script_array(bounds.min), script_array(extent),
             script_array(cloud.origin));
  file.print("const XYZ=decode(\"{}\");\n", base64(bytes_of(positions)));
  file.print("const RGB=decode(\"{}\");\n", base64(bytes_of(colours)));
}

}  // namespace

Result<uint64_t> write_html_viewer(const fs::path& path, std::string_view title, const ExportCloud& cloud) {
  const size_t count = cloud.row_count();
  if (count == 0) return fail("the cloud has no points");
  if (count > kMaxViewerPoints) {
    return fail("{} points is too many for a single-file viewer (limit {}); decimate first", count, kMaxViewerPoints);
  }

  QEB_TRY(write_replacing(path, "writing", [&](os::FileWriter& file) {
    file.print("{}<title>{} — QEB</title>\n{}", viewer_page::kHead, xml_escape(title), viewer_page::kStyle);
    file.print(viewer_page::kBody, xml_escape(title));
    file.write_text("<script>\n");
    write_points(file, cloud);
    file.print("{}</script>\n", viewer_page::kScript);
  }));
  return count;
}

}  // namespace qeb
