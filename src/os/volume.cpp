#include "os/volume.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include "base/text.h"
#include "os/file.h"

namespace qeb::os {
namespace {

constexpr uint32_t kNetworkFileSystems[] = {NFS_SUPER_MAGIC,  SMB_SUPER_MAGIC, SMB2_SUPER_MAGIC, CIFS_SUPER_MAGIC,
                                            CEPH_SUPER_MAGIC, AFS_SUPER_MAGIC, CODA_SUPER_MAGIC, V9FS_MAGIC};
constexpr uint32_t kDiscFileSystems[] = {ISOFS_SUPER_MAGIC, UDF_SUPER_MAGIC};

bool is_among(std::span<const uint32_t> file_systems, const struct statfs& volume) {
  return std::ranges::count(file_systems, static_cast<uint32_t>(volume.f_type)) > 0;
}

bool is_on_removable_device(const fs::path& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return false;
  const fs::path device = fmt::format("/sys/dev/block/{}:{}", major(status.st_dev), minor(status.st_dev));
  // A partition has no flag of its own; its disk is the folder above.
  return std::ranges::any_of(std::array{"removable", "../removable"},
                             [&](const char* flag) { return trim(read_file(device / flag).value_or("")) == "1"; });
}

}  // namespace

VolumeKind volume_kind(const fs::path& path) {
  struct statfs volume;
  if (::statfs(path.c_str(), &volume) != 0) return VolumeKind::Fixed;
  if (is_among(kNetworkFileSystems, volume)) return VolumeKind::Network;
  if (is_among(kDiscFileSystems, volume) || is_on_removable_device(path)) return VolumeKind::Removable;
  return VolumeKind::Fixed;
}

std::optional<uint64_t> free_disk_space(const fs::path& directory) {
  struct statfs volume;
  if (::statfs(directory.c_str(), &volume) != 0) return std::nullopt;
  return saturating_mul(volume.f_bavail, volume.f_frsize);
}

}  // namespace qeb::os
