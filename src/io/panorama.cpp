#include "io/panorama.h"

#include "base/text.h"
#include "core/store/memory_guard.h"
#include "io/reader.h"
#include "os/file.h"

namespace qeb {
namespace {

// A usable row of a pose file. Whether w comes first or last in the quaternion is only known from all rows.
struct PoseRow {
  std::string_view image;
  DVec3 position;
  glm::dvec4 unit_quaternion;
};

std::optional<PoseRow> parse_pose_row(std::string_view line) {
  constexpr size_t kImageField = 1;
  constexpr size_t kFirstNumberField = 3;
  constexpr double kMinQuaternionNorm = 1e-6;

  std::array<double, 7> numbers;
  const auto fields = split(line, ';');
  if (line.starts_with('#') || fields.size() < kFirstNumberField + numbers.size()) return std::nullopt;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const auto number = parse_number<double>(trim(fields[kFirstNumberField + i]));
    if (!number || !std::isfinite(*number)) return std::nullopt;
    numbers[i] = *number;
  }
  const glm::dvec4 quaternion(numbers[3], numbers[4], numbers[5], numbers[6]);
  const double norm = glm::length(quaternion);
  if (norm < kMinQuaternionNorm || !std::isfinite(norm)) return std::nullopt;
  return PoseRow{trim(fields[kImageField]), {numbers[0], numbers[1], numbers[2]}, quaternion / norm};
}

// Stations turn mostly about the vertical, which leaves x and y near zero: the first and third columns are either
// w and y, or x and z.
bool real_part_comes_first(std::span<const PoseRow> rows) {
  glm::dvec4 sums{};
  for (const PoseRow& row : rows) sums += glm::abs(row.unit_quaternion);
  return sums[0] > sums[2];
}

std::string station_name(std::string_view image) {
  const fs::path stem = fs::path(image).stem();
  return stem.empty() ? std::string(image) : stem.string();
}

Result<std::string> read_text(const fs::path& path) {
  auto text = QEB_TRY(os::read_file(path));
  if (!is_valid_utf8(text)) return fail("not valid UTF-8");
  return text;
}

}  // namespace

std::optional<fs::path> find_pano_poses_csv(const fs::path& folder) {
  std::optional<fs::path> first;
  for (const fs::path& entry : os::list_directory(folder).value_or(std::vector<fs::path>())) {
    const std::string name = to_lower(entry.filename().native());
    if (!name.starts_with("pano-poses") || !name.ends_with(".csv")) continue;
    if (name.contains("registered")) return entry;
    if (!first) first = entry;
  }
  return first;
}

std::optional<fs::path> locate_pano_poses(const fs::path& folder) {
  if (find_pano_poses_csv(folder)) return folder;
  for (const fs::path& entry : os::list_directory(folder).value_or(std::vector<fs::path>())) {
    if (find_pano_poses_csv(entry)) return entry;
  }
  return std::nullopt;
}

Result<PanoSet> read_pano_set(const fs::path& folder) {
  const auto home = locate_pano_poses(folder);
  if (!home) return fail("no pano-poses*.csv in {} or just inside it", folder);
  const auto pose_file = find_pano_poses_csv(*home);
  if (!pose_file) return fail("no pano-poses*.csv in {}", *home);
  const std::string contents = QEB_TRY(context(read_text(*pose_file), "reading {}", *pose_file));

  std::vector<PoseRow> rows;
  for (std::string_view text = without_byte_order_mark(contents); !text.empty();) {
    if (const auto row = parse_pose_row(trim(take_line(text)))) rows.push_back(*row);
  }
  if (rows.empty()) return fail("{} contained no usable pose rows", *pose_file);

  const bool w_first = real_part_comes_first(rows);
  PanoSet poses;
  for (const auto& [image, position, q] : rows) {
    poses.push_back({*home / image, station_name(image), position, w_first ? Vec4(q[1], q[2], q[3], q[0]) : Vec4(q)});
  }
  return poses;
}

Result<DecodedImage> decode_panorama(const fs::path& path) {
  const auto file = QEB_TRY(context(os::MappedFile::open(path), "decoding panorama {}", path));
  QEB_TRY(ensure_image_fits(file.bytes()));
  return context(decode_image(file.bytes()), "decoding panorama {}", path);
}

Status ensure_image_fits(uint32_t width, uint32_t height) {
  constexpr uint64_t kBytesPerPixel = 8;
  const uint64_t pixels = uint64_t{width} * height;
  if (!checked_mul(pixels, kBytesPerPixel)) return fail("image dimensions overflow");
  return require_memory(fmt::format("a {}x{} panorama", width, height), pixels, kBytesPerPixel);
}

Status ensure_image_fits(Bytes file) {
  const auto size = probe_image(file);
  return size ? ensure_image_fits(size->width, size->height) : Status();
}

}  // namespace qeb
