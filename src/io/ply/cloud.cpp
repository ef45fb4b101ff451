#include "io/ply/body.h"
#include "io/ply/ply.h"
#include "io/reader.h"

namespace qeb {
namespace {

Result<PointCloud> read_binary_points(Bytes file, const PlyHeader& header, const PlyVertexLayout& layout) {
  const auto vertices = QEB_TRY(PlyBinaryVertices::locate(file, header, layout, "PLY data truncated"));
  const uint64_t count = header.vertex_count();
  QEB_TRY(require_cloud_memory(count, layout.extras.size()));

  const auto position_at = [&](size_t i) { return vertices.position(i); };
  PointCloud cloud{.has_colours = gives_colours(layout, false)};
  cloud.origin = first_finite_position(count, position_at);
  pack_records(cloud, count, position_at, [&](size_t i) { return vertices.color(i, kBluishGrey); });
  for (const PlyColumn& column : layout.extras) {
    add_attribute(cloud, std::string(column.name), [&](size_t i) { return vertices.value(i, column); });
  }
  return cloud;
}

Result<PointCloud> read_ascii_points(Bytes file, const PlyHeader& header, const PlyVertexLayout& layout) {
  QEB_TRY(require_utf8(as_text(file).substr(header.data_offset), "ASCII PLY not UTF-8"));
  const PlyElement& element = *header.find("vertex");
  std::string_view text = seek_ascii_element(file, header, element);
  const uint64_t most = possible_ascii_vertices(text, header);
  QEB_TRY(require_cloud_memory(most, 0));

  PointCloud cloud{.has_colours = gives_colours(layout, true)};
  cloud.points.reserve(most);
  PlyAsciiVertex vertex(element, layout);
  for (uint64_t line = 0; line < element.count && !text.empty(); ++line) {
    if (!vertex.read(take_line(text))) continue;
    const DVec3 position = vertex.position();
    if (!is_finite(position)) continue;
    if (cloud.points.empty()) cloud.origin = position;
    cloud.points.push_back({Vec3(position - cloud.origin), vertex.color(rgb_of(kNeutralGrey).r)});
  }
  return cloud;
}

}  // namespace

Result<PointCloud> read_ply_cloud(const fs::path& path, Progress& progress) {
  const auto file = QEB_TRY(map_source(path, "PLY"));
  const auto header = QEB_TRY(parse_ply_header(file.bytes()));
  if (header.vertex_count() == 0) return fail("PLY has no vertices");
  progress.total = header.vertex_count();
  const auto layout = QEB_TRY(PlyVertexLayout::of(header));

  const auto read_points = header.format == PlyFormat::Ascii ? read_ascii_points : read_binary_points;
  auto cloud = QEB_TRY(read_points(file.bytes(), header, layout));
  keep_finite_points(cloud);
  if (cloud.points.empty()) return fail("PLY has no vertices");
  progress.add(header.vertex_count());
  progress.finished = true;
  return cloud;
}

}  // namespace qeb
