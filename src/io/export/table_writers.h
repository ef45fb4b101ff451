#pragma once

// The formats that take any columns. They hold world coordinates, and the writers return the number of points written.
// A repeated column name gets the suffix "_2", "_3" and so on.

#include "io/export/export_cloud.h"

namespace qeb {

struct OrientedSamples;

// Binary. Coordinates are floats near the world's origin, and doubles wherever a float would lose the millimetre.
Result<uint64_t> write_ply(const fs::path& path, const ExportCloud& cloud);
Status write_ply_normals(const fs::path& path, const OrientedSamples& samples);

// Coordinates to the millimetre.
Result<uint64_t> write_csv(const fs::path& path, const ExportCloud& cloud);

}  // namespace qeb
