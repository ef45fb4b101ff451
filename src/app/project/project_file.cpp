#include "app/project/project_file.h"

#include "base/text.h"
#include "os/atomic_file.h"
#include "os/mapped_file.h"

namespace qeb {
namespace {

constexpr std::string_view kMagic = "QEBPROJ\x01";
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kHeaderBytes = 16;
constexpr size_t kMaxManifestBytes = 8 << 20;

template <class T>
void write_label_section(os::FileWriter& writer, const PerPoint<T>& labels) {
  if (!labels) return;
  writer.write<uint64_t>(labels->size());
  writer.write_bytes(bytes_of(*labels));
}

template <class T>
Result<PerPoint<T>> read_label_section(ByteCursor& cursor, bool present, std::string_view name) {
  if (!present) return nullptr;
  const auto count = cursor.read<uint64_t>();
  if (cursor.overran()) return fail("project file is truncated ({} length)", name);
  std::vector<T> labels = cursor.read_array<T>(count);
  if (cursor.overran()) return fail("project file is truncated ({}: claims {} entries)", name, count);
  return share(std::move(labels));
}

}  // namespace

bool is_project_path(const fs::path& path) { return equals_ignoring_case(path.extension().native(), ".qebproj"); }

Status save_project_manifest(ProjectData project, const fs::path& target) {
  project.manifest.blobs = {project.seg_labels != nullptr, project.class_labels != nullptr,
                            project.inst_labels != nullptr};
  const std::string manifest = write_manifest(project.manifest);
  if (manifest.size() > kMaxManifestBytes) return fail("manifest too large");

  if (target.has_parent_path()) std::ignore = os::create_directories(target.parent_path());
  auto file = QEB_TRY(context(os::AtomicFile::create(target), "writing {}.tmp", target));
  os::FileWriter writer(file.file());
  writer.write_text(kMagic);
  writer.write(kFormatVersion);
  writer.write(static_cast<uint32_t>(manifest.size()));
  writer.write_text(manifest);
  write_label_section(writer, project.seg_labels);
  write_label_section(writer, project.class_labels);
  write_label_section(writer, project.inst_labels);
  QEB_TRY(context(writer.finish(), "writing {}.tmp", target));
  return context(file.commit(os::Durability::Synced), "renaming into {}", target);
}

Result<ProjectData> parse_project(Bytes file) {
  if (file.size() < kHeaderBytes) return fail("not an QEB project file (too short)");
  ByteCursor cursor(file);
  if (as_text(cursor.take(kMagic.size())) != kMagic) return fail("not an QEB project file (bad magic)");
  if (const auto version = cursor.read<uint32_t>(); version > kFormatVersion) {
    return fail("this project was written by a newer version of QEB (format {}, this build reads up to {})", version,
                kFormatVersion);
  }
  const auto manifest_bytes = cursor.read<uint32_t>();
  if (manifest_bytes > kMaxManifestBytes) return fail("project manifest is implausibly large");
  const std::string_view manifest = as_text(cursor.take(manifest_bytes));
  if (cursor.overran()) return fail("project file is truncated (manifest)");

  ProjectData project;
  project.manifest = QEB_TRY(context(read_manifest(manifest), "parsing the project manifest"));
  const BlobFlags& blobs = project.manifest.blobs;
  project.seg_labels = QEB_TRY(read_label_section<uint32_t>(cursor, blobs.seg, "segment labels"));
  project.class_labels = QEB_TRY(read_label_section<uint8_t>(cursor, blobs.classes, "class labels"));
  project.inst_labels = QEB_TRY(read_label_section<uint32_t>(cursor, blobs.inst, "instance labels"));
  return project;
}

Result<ProjectData> read_project(const fs::path& path) {
  const auto file = QEB_TRY(context(os::MappedFile::open(path), "opening {}", path));
  return parse_project(file.bytes());
}

}  // namespace qeb
