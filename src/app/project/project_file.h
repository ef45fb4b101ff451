#pragma once

// The ".qebproj" container: magic, u32 version, u32 manifest length, the manifest, then the label sections that it
// announces, each a u64 count and its entries. It never holds the points.

#include "app/project/manifest.h"
#include "app/scene/labels.h"
#include "base/bytes.h"

namespace qeb {

struct ProjectData {
  Manifest manifest;
  PerPoint<uint32_t> seg_labels;
  PerPoint<uint8_t> class_labels;
  PerPoint<uint32_t> inst_labels;

  bool has_labels() const { return seg_labels || class_labels || inst_labels; }
};

bool is_project_path(const fs::path& path);

// Sets the manifest's `blobs` itself. Whatever happens, the target is afterwards the old project or the new one.
Status save_project_manifest(ProjectData project, const fs::path& target);

Result<ProjectData> parse_project(Bytes file);
Result<ProjectData> read_project(const fs::path& path);

}  // namespace qeb
