#pragma once

// Text USD stages. The origin goes on the root transform, and a failure leaves an earlier file as it was.

#include "core/data/mesh_data.h"
#include "io/export/export_cloud.h"

namespace qeb {

inline constexpr uint64_t kMaxUsdaPoints = 10'000'000;

// The axis that the stage declares as up; no coordinate changes.
enum class UsdUpAxis : char { Z = 'Z', Y = 'Y' };

// The texture is not written.
Status write_usda_mesh(const fs::path& path, const MeshData& mesh, UsdUpAxis up);

// Positions and colours only. Returns the number of points written.
Result<uint64_t> write_usda_cloud(const fs::path& path, const ExportCloud& cloud, UsdUpAxis up);

// A valid identifier that resembles `name`.
std::string usd_prim_name(std::string_view name);

}  // namespace qeb
