// Writes small valid files to start fuzzing from, into one folder per format.   usage: fuzz-seeds FOLDER

#include "app/prefs/prefs_json.h"
#include "app/project/project_file.h"
#include "base/log.h"
#include "codec/image/image.h"
#include "core/lod/build.h"
#include "core/primitives/cache.h"
#include "core/primitives/decompose.h"
#include "fixtures/e57_writer.h"
#include "fixtures/las_writer.h"
#include "fixtures/laz_writer.h"
#include "io/cache/index_cache.h"
#include "io/cache/location.h"
#include "io/cache/normals_cache.h"
#include "io/export/glb_writer.h"
#include "io/export/table_writers.h"
#include "render/camera/camera_path.h"
#include "sample_scene.h"

namespace qeb::fuzz {
namespace {

constexpr DVec3 kOrigin{500'000, 4'000'000, 100};
constexpr uint32_t kImageSide = 4;

constexpr std::pair<std::string_view, std::string_view> kTextSeeds[] = {
    {"obj/quad", "v 0 0 0 1 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2//1 3/1 -1\n"},
    {"stl/triangle",
     "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"
     "endfacet\nendsolid a\n"},
    {"pcd/ascii",
     "VERSION .7\nFIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH 2\nHEIGHT 1\n"
     "POINTS 2\nDATA ascii\n0 0 0 255\n1 2 3 65280\n"},
    {"pcd/binary",
     "FIELDS x y z intensity\nSIZE 4 4 8 2\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH 2\nHEIGHT 1\nPOINTS 2\n"
     "DATA binary\nAAAABBBBCCCCCCCCDDBBBBAAAACCCCCCCCEE"},
    {"ply/splat",
     "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
     "property float z\nproperty float f_dc_0\nproperty float f_dc_1\nproperty float f_dc_2\n"
     "property float opacity\nproperty float scale_0\nproperty float scale_1\nproperty float scale_2\n"
     "property float rot_0\nproperty float rot_1\nproperty float rot_2\nproperty float rot_3\nend_header\n"
     "????????????????????????????????????????????????????????"},
    {"gltf/sparse", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}],
  "nodes": [{"children": [1], "translation": [1, 2, 3], "rotation": [0, 0, 0, 1], "scale": [1, 1, 2]}, {"mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 1}, "mode": 5}]}],
  "accessors": [{"componentType": 5126, "count": 3, "type": "VEC3", "sparse": {"count": 2,
      "indices": {"bufferView": 0, "byteOffset": 0, "componentType": 5121}, "values": {"bufferView": 1}}},
    {"bufferView": 1, "byteOffset": 0, "componentType": 5123, "normalized": true, "count": 3, "type": "VEC3"}],
  "bufferViews": [{"buffer": 0, "byteLength": 4}, {"buffer": 0, "byteOffset": 4, "byteLength": 24}],
  "buffers": [{"byteLength": 28, "uri": "data:application/octet-stream;base64,AQIAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAA=="}]})"},
    {"poses/two", "# id;file;time;x;y;z;w;x;y;z\n0;a.jpg;0;1;2;3;1;0;0;0\n1;b.jpg;1;4;5;6;0.6;0;0;0.8\n"},
};

// The path of a seed, in a folder that exists.
fs::path seed(const fs::path& name) {
  std::ignore = os::create_directories(name.parent_path());
  return name;
}

std::vector<uint8_t> sample_pixels() { return std::vector<uint8_t>(kImageSide * kImageSide * 4, 200); }

PointCloud sample_cloud() {
  PointCloud cloud;
  cloud.origin = kOrigin;
  for (const Vec3 position : sample_positions()) cloud.points.push_back({position, pack_color(200, 100, 50)});
  cloud.attributes.push_back({"intensity", LargeVector<float>(cloud.points.size(), 1.0f)});
  cloud.set_bounds(bounds_of(cloud.points));
  return cloud;
}

Status write_las_seeds() {
  std::vector<fixtures::LasPoint> points;
  for (const Vec3 position : sample_positions()) points.push_back({kOrigin + DVec3(position), 900, 2, {512, 256, 0}});
  for (const uint8_t format : {0, 1, 2, 3, 6, 7}) {
    const auto las = fixtures::write_las(points, format, format < 2 ? 2 : 4);
    QEB_TRY(os::write_file(seed(fmt::format("las/format-{}", format)), las));
    if (const auto laz = fixtures::compress_las(las, {.chunk_size = 20, .list_point_counts = format % 2 == 1})) {
      QEB_TRY(os::write_file(seed(fmt::format("laz/format-{}", format)), *laz));
    }
  }
  return {};
}

Status write_image_and_e57_seeds() {
  const auto png = QEB_TRY(encode_png(sample_pixels(), kImageSide, kImageSide));
  const auto jpeg = QEB_TRY(encode_jpeg(sample_pixels(), kImageSide, kImageSide, 80));
  QEB_TRY(os::write_file(seed("image/png"), png));
  QEB_TRY(os::write_file(seed("image/jpeg"), jpeg));

  std::vector<fixtures::E57Column> columns;
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<double> coordinates;
    for (const Vec3 position : sample_positions()) coordinates.push_back(position[axis]);
    const std::vector<int64_t> channel(coordinates.size(), 100);
    columns.push_back(fixtures::E57Column::doubles(fmt::format("cartesian{}", "XYZ"[axis]), coordinates));
    columns.push_back(
        fixtures::E57Column::integers(std::array{"colorRed", "colorGreen", "colorBlue"}[axis], 0, 255, channel));
  }
  fixtures::E57Writer e57;
  e57.add_scan(columns, "", 200).add_image("spherical", png).add_image("pinhole", png);
  return os::write_file(seed("e57/scan-and-images"), e57.file());
}

// Four splats of every version, before compression.
Status write_spz_seeds() {
  constexpr uint32_t kCount = 4, kMostBytesPerSplat = 20;
  for (const uint32_t version : {1, 2, 3}) {
    ByteWriter file;
    file.write_text("NGSP");
    file.write(std::array{version, kCount});
    file.write(std::array<uint8_t, 4>{0, 12, 0, 0});  // Colour degree, fractional bits, flags.
    for (uint8_t byte = 0; byte < kCount * kMostBytesPerSplat; ++byte) file.write(byte);
    QEB_TRY(os::write_file(seed(fmt::format("spz/version-{}", version)), file.bytes()));
  }
  return {};
}

Status write_npy_seed() {
  const std::vector<Vec3> positions = sample_positions();
  const std::string header =
      fmt::format("{{'descr': '<f4', 'fortran_order': False, 'shape': ({}, 6), }}\n", positions.size() / 2);
  ByteWriter file;
  file.write_text("\x93NUMPY");
  file.write(std::array<uint8_t, 2>{1, 0});
  file.write<uint16_t>(header.size());
  file.write_text(header);
  file.write_bytes(bytes_of(positions));
  return os::write_file(seed("npy/coloured"), file.bytes());
}

Status write_exported_seeds() {
  const PointCloud cloud = sample_cloud();
  const ExportCloud exported{.points = cloud.points,
                             .origin = cloud.origin,
                             .scalar_columns = {{"intensity", cloud.attributes[0].values.slice()}},
                             .limit = 10};
  QEB_TRY(write_ply(seed("ply/exported"), exported));
  QEB_TRY(write_csv(seed("xyz/exported"), exported));

  MeshData mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.normals.assign(3, {0, 0, 1});
  mesh.colors.assign(3, {200, 100, 50, 255});
  mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
  mesh.indices = {0, 1, 2};
  mesh.texture = {sample_pixels(), kImageSide, kImageSide};
  return export_glb_mesh(seed("glb/exported"), mesh);
}

Status write_cache_seeds() {
  const std::vector<Vec3> positions = sample_positions();
  const fs::path source = "absent.las";
  const PointStore store = QEB_TRY(build_point_store(sample_cloud(), 16));
  QEB_TRY(write_point_store_cache(seed("index/store"), source, source_key(source), store));

  QEB_TRY(write_normals_cache(source, std::vector(positions.size(), Vec3(0, 0.6f, 0.8f))));
  const fs::path normals = preferred_cache_path(source).replace_extension(kNormalsCacheExtension);
  const std::string contents = QEB_TRY(os::read_file(normals));
  os::remove_file(normals);
  QEB_TRY(os::write_file(seed("normals/sloped"), contents));

  Progress progress;
  const PrimDecomposition decomposition = decompose_primitives(positions, {0, 0, 1}, {}, progress).value();
  return os::write_file(seed("decomposition/corner"), write_prim_cache(decomposition));
}

Status write_document_seeds() {
  ProjectData project{.seg_labels = share<uint32_t>({0, 1}),
                      .class_labels = share<uint8_t>({2, 3}),
                      .inst_labels = share<uint32_t>({0, 4})};
  project.manifest = {.version = 1,
                      .source = "scan.las",
                      .layers = {"design.ifc"},
                      .placements = {{}},
                      .measure_a = Vec3(1, 2, 3),
                      .measure_poly = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                      .class_hidden = {2}};
  project.manifest.spaces = {{{0, 3}}, {{.outline = {project.manifest.measure_poly}, .name = "Hall"}}, {{0, 0, 1, {}}}};
  QEB_TRY(os::write_file(seed("project/manifest"), write_manifest(project.manifest)));
  QEB_TRY(save_project_manifest(project, seed("project/labelled")));

  Prefs prefs{.export_sel = {"rgb"}};
  prefs.taxonomy.user_classes.push_back({.name = "Pipe"});
  prefs.taxonomy.overrides.push_back({.class_id = 1, .name = "Slab"});
  QEB_TRY(os::write_file(seed("preferences/edited"), prefs_to_json(prefs)));

  const CameraPath path{"scan.las", kOrigin, {{.t = 0}, {.t = 1, .yaw = 1}, {.t = 2.5f, .distance = 9}}};
  return write_camera_path(path, seed("camera-path/three-keys"));
}

Status write_seeds() {
  for (const auto& [name, text] : kTextSeeds) QEB_TRY(os::write_file(seed(name), text));
  for (const auto write : {write_las_seeds, write_image_and_e57_seeds, write_spz_seeds, write_npy_seed,
                           write_exported_seeds, write_cache_seeds, write_document_seeds}) {
    QEB_TRY(write());
  }
  return {};
}

}  // namespace
}  // namespace qeb::fuzz

int main(int argc, char** argv) {
  if (argc != 2) {
    qeb::log::plain("usage: fuzz-seeds FOLDER");
    return EXIT_FAILURE;
  }
  std::filesystem::create_directories(argv[1]);
  std::filesystem::current_path(argv[1]);
  const qeb::Status written = qeb::fuzz::write_seeds();
  if (!written) qeb::log::plain("{}", written.error().chain());
  return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
