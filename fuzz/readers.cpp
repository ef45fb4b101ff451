// Files from outside: each is read the ways the program reads it, and the result is held to its type's promises.

#include <zlib.h>

#include "base/hash.h"
#include "codec/e57/pages.h"
#include "core/lod/build.h"
#include "harness.h"
#include "io/cache/index_cache.h"
#include "io/e57/images.h"
#include "io/load.h"
#include "io/ooc/build.h"
#include "io/panorama.h"
#include "io/preview.h"

namespace qeb::fuzz {
namespace {

// Small enough for a seed to be thinned, and to fill several levels of the tree.
constexpr uint64_t kPreviewPoints = 16;
constexpr uint64_t kPointsPerNode = 64;

// Indexing is slow beside reading, and a larger cloud shows nothing new.
constexpr size_t kMaxIndexedPoints = 500;

void use(PointCloud cloud) {
  for (const AttributeColumn& column : cloud.attributes) QEB_CHECK(column.values.size() == cloud.points.size());
  if (cloud.points.size() <= kMaxIndexedPoints) use_store(build_point_store(std::move(cloud), kPointsPerNode).value());
}

void use(const SplatSet& splats) {
  for (const size_t size : {splats.positions.size(), splats.scales.size(), splats.rotations.size(),
                            splats.opacities.size(), splats.colors.size()}) {
    QEB_CHECK(size == splats.count);
  }
  use(pack_points(splats));
}

void use(const MeshData& mesh) {
  const size_t vertex_count = mesh.positions.size();
  QEB_CHECK(mesh.normals.size() == vertex_count && mesh.colors.size() == vertex_count);
  QEB_CHECK(mesh.uvs.empty() || mesh.uvs.size() == vertex_count);
  QEB_CHECK(mesh.indices.size() % 3 == 0);
  for (const uint32_t index : mesh.indices) QEB_CHECK(index < vertex_count);
  if (const auto& texture = mesh.texture)
    QEB_CHECK(texture->rgba.size() == size_t{4} * texture->width * texture->height);
}

void load(const fs::path& path) {
  Progress progress;
  if (auto data = load_file(path, progress)) std::visit([](auto& loaded) { use(std::move(loaded)); }, *data);
}

// The formats that also have a preview and an out-of-core build.
void load_scan(const fs::path& path) {
  constexpr uint64_t kInputsPerBuild = 8;  // A build takes many times as long as the rest.
  load(path);
  Progress previewing;
  if (auto preview = load_preview(path, kPreviewPoints, previewing)) use(*std::move(preview));
  if (fnv1a(os::MappedFile::open(path).value().bytes()) % kInputsPerBuild != 0) return;
  if (Progress indexing; write_index_out_of_core(path, kNodeCapacity, indexing)) {
    use_store(open_point_store_cache(path).value());
  }
}

std::vector<uint8_t> with_true_checksums(Bytes e57_file) {
  std::vector<uint8_t> file(e57_file.begin(), e57_file.end());
  for (std::span rest(file); rest.size() >= e57::kPageBytes; rest = rest.subspan(e57::kPageBytes)) {
    const uint32_t checksum = std::byteswap(e57::page_checksum(rest.first(e57::kPageDataBytes)));
    std::ranges::copy(bytes_of_value(checksum), &rest[e57::kPageDataBytes]);
  }
  return file;
}

void read_e57(Bytes input) {
  const fs::path path = write_input("scan.e57", with_true_checksums(input));
  load_scan(path);
  std::ignore = list_e57_images(path);
  if (list_e57_panoramas(path)) std::ignore = extract_e57_image(path, 0);
}

// An input that begins like the contents of an SPZ file is compressed first.
void read_spz(Bytes input) {
  const fs::path path = write_input("scan.spz", input);
  if (as_text(input).starts_with("NGSP")) {
    const gzFile file = gzopen(path.c_str(), "wb1");
    gzwrite(file, input.data(), input.size());
    gzclose(file);
  }
  load(path);
}

void read_image(Bytes input) { std::ignore = decode_panorama(write_input("photo", input)); }
void read_poses(Bytes input) { std::ignore = read_pano_set(write_input("pano-poses.csv", input).parent_path()); }

constexpr Format kFormats[] = {
    {"las", [](Bytes input) { load_scan(write_input("scan.las", input)); }},
    {"laz", [](Bytes input) { load_scan(write_input("scan.laz", input)); }},
    {"e57", read_e57},
    {"ply", [](Bytes input) { load(write_input("scan.ply", input)); }},
    {"spz", read_spz},
    {"npy", [](Bytes input) { load(write_input("scan.npy", input)); }},
    {"obj", [](Bytes input) { load(write_input("scan.obj", input)); }},
    {"stl", [](Bytes input) { load(write_input("scan.stl", input)); }},
    {"pcd", [](Bytes input) { load(write_input("scan.pcd", input)); }},
    {"xyz", [](Bytes input) { load(write_input("scan.xyz", input)); }},
    {"gltf", [](Bytes input) { load(write_input("scan.gltf", input)); }},
    {"glb", [](Bytes input) { load(write_input("scan.glb", input)); }},
    {"ifc", [](Bytes input) { load(write_input("scan.ifc", input)); }},
    {"step", [](Bytes input) { load(write_input("scan.step", input)); }},
    {"image", read_image},
    {"poses", read_poses},
};

}  // namespace

std::span<const Format> formats() { return kFormats; }

}  // namespace qeb::fuzz
