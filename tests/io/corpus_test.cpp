// Real files from other programs against figures from independent readers. What is expected of a file follows from
// its entry in the manifest, never from its name.

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <cstdio>
#include <map>
#include <set>

#include "base/json.h"
#include "base/log.h"
#include "base/text.h"
#include "io/e57/e57.h"
#include "io/e57/images.h"
#include "io/las/las.h"
#include "io/las/laz.h"
#include "io/load.h"
#include "os/file.h"
#include "support/meshes.h"
#include "support/support.h"

namespace qeb {
namespace {

using test::error_of;
using test::must;
using testing::HasSubstr;

DVec3 vector_of(const Json& list) { return {list[0].get<double>(), list[1].get<double>(), list[2].get<double>()}; }

// Absolute coordinates, as the manifest has them.
struct Figures {
  DBounds bounds;
  DVec3 sum{};
  uint64_t count = 0;
  double largest_offset = 0;

  void add(DVec3 origin, DVec3 offset) {
    if (!is_finite(offset)) return;
    bounds.add(origin + offset);
    sum += offset;
    ++count;
    largest_offset = std::max(largest_offset, max_component(glm::abs(offset)));
  }

  // `stored_as_f32`: the file's numbers pass through an f32 before the origin is taken off.
  void expect(const Json& entry, DVec3 origin, bool stored_as_f32) const {
    constexpr double kFloatStep = std::numeric_limits<float>::epsilon();
    const double largest_coordinate = largest_offset + max_component(glm::abs(origin));
    const double tolerance =
        3 * kFloatStep * (stored_as_f32 ? largest_coordinate : largest_offset) + 1e-13 * largest_coordinate;
    const std::pair<const char*, DVec3> measured[] = {
        {"min", bounds.min}, {"max", bounds.max}, {"mean", origin + sum / double(count)}};
    for (const auto& [name, value] : measured) {
      if (!entry.contains(name)) continue;
      EXPECT_LE(max_component(glm::abs(value - vector_of(entry[name]))), tolerance) << name;
    }
  }
};

void check_las_columns(const Json& entry, const PointCloud& cloud) {
  double intensity_sum = 0;
  for (const float intensity : cloud.attributes.at(0).values.slice()) intensity_sum += intensity;
  EXPECT_EQ(intensity_sum, entry.value("intensity_sum", intensity_sum));
  std::map<std::string, uint64_t> counts;
  for (const float label : cloud.attributes.at(1).values.slice()) ++counts[fmt::format("{}", label)];
  EXPECT_EQ(counts, entry.value("class_counts", counts));
}

void check(const Json& entry, FileKind kind, const PointCloud& cloud) {
  EXPECT_EQ(entry["kind"], "cloud");
  EXPECT_EQ(cloud.points.size(), entry.value("points", cloud.points.size()));
  Figures figures;
  for (const PackedPoint& point : cloud.points) figures.add(cloud.origin, point.pos);
  figures.expect(entry, cloud.origin, false);
  if (kind == FileKind::Las || kind == FileKind::Laz) check_las_columns(entry, cloud);
}

void check(const Json& entry, FileKind, const SplatSet& splats) {
  EXPECT_EQ(splats.count, entry.value("splats", 0u));
  const auto to_file_axes = [](DVec3 v) { return DVec3(v.x, v.z, -v.y); };
  Figures figures;
  double opacity = 0;
  for (size_t i = 0; i < splats.count; ++i) {
    figures.add(to_file_axes(splats.origin), to_file_axes(splats.positions[i]));
    opacity += splats.opacities[i] / double(splats.count);
  }
  figures.expect(entry, to_file_axes(splats.origin), true);
  EXPECT_NEAR(opacity, entry.value("opacity_mean", opacity), 1.0 / 255);
}

void check(const Json& entry, FileKind kind, const MeshData& mesh) {
  EXPECT_EQ(mesh.triangle_count(), entry.value("triangles", 0u));
  Figures figures;
  for (const uint32_t corner : mesh.indices) figures.add(mesh.origin, mesh.positions.at(corner));
  figures.expect(entry, mesh.origin, kind == FileKind::Stl);
  const double area = test::surface_area(mesh);
  EXPECT_NEAR(area, entry.value("area", area), 1e-4 * area);
}

// `bounds_share` is of the diagonal.
void expect_shape(const Json& expected, const MeshData& mesh, double bounds_share, double min_area, double max_area) {
  const double tolerance = bounds_share * mesh.bounds().diagonal();
  EXPECT_LE(glm::distance(mesh.world_position(mesh.bounds_min), vector_of(expected["min"])), tolerance);
  EXPECT_LE(glm::distance(mesh.world_position(mesh.bounds_max), vector_of(expected["max"])), tolerance);
  const double area = test::surface_area(mesh) / expected["area"].get<double>();
  EXPECT_THAT(area, testing::AllOf(testing::Ge(min_area), testing::Le(max_area)));
}

// The triangles of a building or CAD model are each tessellator's own, so only its shape is compared. Independent
// readers differ by up to 6 % on a building. Where the reader has said that it left items out, the surface may fall
// short, but never beyond the figure, and never by a storey: the corpus buildings keep 0.84 of their surface or more
// without the items that the reader leaves out, and 0.66 or less without one of their main storeys. A level that holds
// little keeps more, as the duplex's foundation (0.90) and roof (0.95), but its loss moves the bounds.
void check_model(const Json& entry, FileKind kind, bool left_items_out, const MeshData& mesh) {
  constexpr double kLeftOutFloor = 0.8;
  if (kind == FileKind::Step) return expect_shape(entry, mesh, 0.002, 0.99, 1.01);
  const double slack = entry["products"] == 1 ? 1e-5 : 0.06;
  expect_shape(entry.contains("uncut") ? entry["uncut"] : entry, mesh, 1e-5, left_items_out ? kLeftOutFloor : 1 - slack,
               1 + slack);
}

// The entity number of a record "#123=…", or none for another line.
std::optional<uint64_t> record_number(std::string_view line) {
  line = trim(line);
  if (!line.starts_with('#')) return std::nullopt;
  return parse_number<uint64_t>(line.substr(1, line.find('=') - 1));
}

// The numbers of the products that each storey of an IFC file holds, by the storey's number. Every record of the
// corpus files lies on one line.
std::map<uint64_t, std::vector<uint64_t>> products_by_storey(std::string_view text) {
  std::set<uint64_t> storeys;
  std::vector<std::string_view> containments;
  while (!text.empty()) {
    const std::string_view line = take_line(text);
    if (line.contains("IFCBUILDINGSTOREY(")) storeys.insert(record_number(line).value_or(0));
    if (line.contains("IFCRELCONTAINEDINSPATIALSTRUCTURE(")) containments.push_back(line);
  }
  std::map<uint64_t, std::vector<uint64_t>> products;
  for (const std::string_view line : containments) {
    const size_t structure = line.rfind(",#");
    const size_t list_end = line.rfind(')', structure), list_begin = line.rfind('(', list_end);
    const auto storey = parse_number<uint64_t>(trim(line.substr(structure + 2, line.rfind(')') - structure - 2)));
    if (!storey || !storeys.contains(*storey)) continue;
    for (const std::string_view item : split(line.substr(list_begin + 1, list_end - list_begin - 1), ',')) {
      products[*storey].push_back(parse_number<uint64_t>(trim(item).substr(1)).value_or(0));
    }
  }
  return products;
}

// The file without the records of `dropped`, as a reader that lost them would see it.
std::string without_records(std::string_view text, std::span<const uint64_t> dropped) {
  std::string kept;
  while (!text.empty()) {
    const std::string_view line = take_line(text);
    const auto number = record_number(line);
    if (number && std::ranges::find(dropped, *number) != dropped.end()) continue;
    kept.append(line).push_back('\n');
  }
  return kept;
}

void check_laz_records(const Json& entry, Bytes file) {
  const auto header = must(parse_versioned_las_header(file));
  const auto decompressor = must(open_decompressor(file, header, must(read_laszip_info(file)), "opening"));
  ByteWriter records;
  must(decompressor.decode_in_order(header.point_count, laz::Fields::All, [&](uint64_t, Bytes batch) {
    records.write_bytes(batch);
    return Status();
  }));

  const test::TempDir folder;
  const std::string command = fmt::format("sha256sum < '{}'", folder.write("records", records.bytes()));
  const std::unique_ptr<FILE, decltype(&pclose)> output(popen(command.c_str(), "r"), pclose);
  std::string digest(64, ' ');
  ASSERT_EQ(std::fread(digest.data(), 1, digest.size(), output.get()), digest.size());
  EXPECT_EQ(digest, entry["records_sha256"]);

  // The serial reader must not be needed, except for a file shorter than the newest header.
  if (header.point_count == 0 || !peek_las_header(file)) return;
  Progress progress;
  EXPECT_EQ(error_of(read_laz_parallel(folder.write("copy.laz", file), std::nullopt, progress)), "(succeeded)");
}

void check_e57(const Json& entry, const fs::path& path) {
  const auto file = must(E57File::open(path));
  EXPECT_EQ(file.document.scans.size(), entry["scans"]);
  EXPECT_EQ(file.document.images.size(), entry["images"]);

  // Some writers' test files hold zeros in place of a picture.
  const size_t pictures = std::ranges::count_if(file.document.images, [&](const e57::Image& image) {
    return std::ranges::any_of(must(e57::read_blob(file.map.bytes(), image.picture)), std::identity());
  });
  size_t decoded = must(list_e57_images(path)).size();
  for (size_t i = 0; i < must(list_e57_panoramas(path)).size(); ++i) decoded += extract_e57_image(path, i).has_value();
  EXPECT_EQ(decoded, pictures);

  Progress progress;
  if (const auto bulk = must(read_e57_fast(path, progress))) {
    EXPECT_TRUE(bulk->points == must(read_e57_general(path, progress)).points);
  }
}

// The part of its message if a sound file must be refused, as its figures say.
std::optional<std::string> refusal(const Json& entry, FileKind kind) {
  if (kind == FileKind::E57 && entry.value("scans", 1) == 0) return "contains no point clouds";
  if (entry.value("points", 1) == 0) return "points";
  return std::nullopt;
}

// Whether a reader refused the file as lying outside the subset of its format that it reads, by its own account: a
// message that names what the file holds, or, for a building model, the items that it left out. The manifest
// describes the file, not the subset, so it cannot tell these refusals from faults; the reader's account must.
bool is_outside_the_subset(FileKind kind, std::string_view message, std::string_view logged) {
  const struct {
    FileKind kind;
    std::string_view message;
    std::string_view logged;
  } kLimits[] = {
      {FileKind::Pcd, "PCD DATA 'binary_compressed' is not supported", ""},
      {FileKind::Spz, "Unsupported SPZ version", ""},
      {FileKind::Gltf, "this glTF has no geometry to show", ""},
      {FileKind::Ifc, "IFC parsed but produced no triangles (unsupported geometry subset)",
       "IFC: skipped unsupported representation items: "},
  };
  return std::ranges::any_of(kLimits, [&](const auto& limit) {
    return limit.kind == kind && message.contains(limit.message) && logged.contains(limit.logged);
  });
}

void check_entry(const Json& entry, const fs::path& path) {
  const FileKind kind = file_kind(path);
  Progress progress;
  log::configure("qeb_io=warn");
  testing::internal::CaptureStderr();
  const auto data = load_file(path, progress);
  const std::string logged = testing::internal::GetCapturedStderr();
  log::configure_from_environment();
  if (entry["kind"] == "broken") return;

  const auto file = must(os::MappedFile::open(path));
  if (kind == FileKind::Laz && entry.contains("records_sha256")) check_laz_records(entry, file.bytes());
  if (kind == FileKind::E57) check_e57(entry, path);
  if (const auto message = refusal(entry, kind)) {
    EXPECT_THAT(error_of(data), HasSubstr(*message));
  } else if (!data && is_outside_the_subset(kind, error_of(data), logged)) {
    SUCCEED() << error_of(data);
  } else {
    ASSERT_EQ(error_of(data), "(succeeded)");
    if (kind == FileKind::Ifc || kind == FileKind::Step) {
      const bool left_items_out = logged.contains("skipped unsupported representation items");
      return check_model(entry, kind, left_items_out, std::get<MeshData>(*data));
    }
    std::visit([&](const auto& loaded) { check(entry, kind, loaded); }, *data);
  }
}

TEST(Readers, corpus_matches_its_manifest) {
  const auto corpus = test::corpus_directory();
  if (!corpus) GTEST_SKIP() << "no corpus: set QEB_CORPUS to a folder with a manifest.json";
  size_t checked = 0;
  for (const Json& entry : must(parse_json(must(os::read_file(*corpus / "manifest.json"))))) {
    const auto name = entry["path"].get<std::string>();
    const auto path = test::corpus_file(name);
    if (!path) continue;  // A manifest may list more than a copy of its folder holds.
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(check_entry(entry, *path));
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "none of the manifest's files is in " << *corpus;
}

// A reader that loses a storey's products fails the check, even where it says that it left items out.
TEST(Readers, corpus_building_short_of_a_storey_fails_its_check) {
  if (!test::corpus_directory()) GTEST_SKIP() << "no corpus: set QEB_CORPUS to a folder with a manifest.json";
  const test::TempDir folder;
  log::configure("qeb_io=error");  // What each copy leaves out is known.
  size_t checked = 0;
  for (const Json& entry : must(parse_json(must(os::read_file(*test::corpus_directory() / "manifest.json"))))) {
    const auto path = test::corpus_file(entry["path"].get<std::string>());
    if (!path || file_kind(*path) != FileKind::Ifc) continue;
    const std::string text = must(os::read_file(*path));
    for (const auto& [storey, products] : products_by_storey(text)) {
      SCOPED_TRACE(fmt::format("{} without storey #{}", path->filename(), storey));
      Progress progress;
      const auto mesh = load_file(folder.write("short.ifc", without_records(text, products)), progress);
      if (!mesh) continue;  // Nothing was left to mesh.
      testing::TestPartResultArray failures;
      {
        const testing::ScopedFakeTestPartResultReporter reporter(&failures);
        check_model(entry, FileKind::Ifc, true, std::get<MeshData>(*mesh));
      }
      EXPECT_GT(failures.size(), 0) << "area " << test::surface_area(std::get<MeshData>(*mesh));
      ++checked;
    }
  }
  log::configure_from_environment();
  if (checked == 0) GTEST_SKIP() << "no building of several storeys in the corpus";
}

}  // namespace
}  // namespace qeb
