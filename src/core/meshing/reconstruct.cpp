#include "core/meshing/reconstruct.h"

#include "base/colour.h"
#include "core/grid/rep_grid.h"
#include "core/meshing/neighbourhoods.h"
#include "core/meshing/repair.h"
#include "core/meshing/sampling.h"
#include "core/meshing/signed_field.h"

namespace qeb {
namespace {

constexpr size_t kMinPoints = Neighbourhood::kSize + 2;

// Points sparser than this many typical spacings do not make a surface.
constexpr float kMaxSparseness = 8;

template <class Colour>
OrientedSamples finite_samples(std::span<const Vec3> positions, std::span<const Vec3> normals,
                               std::span<const Colour> colours, DVec3 origin) {
  OrientedSamples samples{.origin = origin};
  for (size_t i = 0; i < positions.size(); ++i) {
    if (!is_finite(positions[i])) continue;
    samples.positions.push_back(positions[i]);
    samples.colours.emplace_back(at_or(colours, i, Colour(180)));
    if (normals.size() == positions.size()) samples.normals.push_back(normalize_or(normals[i], Vec3{}));
  }
  return samples;
}

// One sample per voxel, which evens out the density and averages noise away. Drops the normals.
OrientedSamples thin_out(const OrientedSamples& samples, float voxel) {
  const std::vector<Vec3> colours(samples.colours.begin(), samples.colours.end());
  const VoxelSums sums = accumulate_voxels(samples.positions, colours, Vec3{}, voxel);
  OrientedSamples thinned{.positions = sums.centroids(), .origin = samples.origin};
  for (const Vec3 colour : sums.mean_colours()) thinned.colours.push_back(truncate_to_rgb8(colour + 0.5f));
  return thinned;
}

float affordable_cell(float cell, std::span<const Neighbourhood> neighbourhoods, float spacing) {
  constexpr float kMaxCellsPerSpacing = 8;
  constexpr double kMaxVertices = 6e6;
  constexpr double kCellsPerUnitArea = 1.5;  // For a surface at a random slant.
  double area = 0;
  for (const Neighbourhood& around : neighbourhoods)
    area += std::pow(std::min(around.spacing(), kMaxSparseness * spacing), 2);
  const auto for_budget = static_cast<float>(std::sqrt(area * kCellsPerUnitArea / kMaxVertices));
  return std::max({cell, spacing / kMaxCellsPerSpacing, for_budget});
}

// A point far sparser than its own neighbours floats beside their surface, and would grow a disc of its own.
bool is_stray(const Neighbourhood& own, std::span<const Neighbourhood> all) {
  constexpr float kMaxRadiusRatio = 3;
  const auto denser = [&](uint32_t other) { return own.radius > kMaxRadiusRatio * all[other].radius; };
  return 2 * static_cast<size_t>(std::ranges::count_if(own.nearest, denser)) > Neighbourhood::kSize;
}

// A patch must bridge the gaps between its neighbours and still reach the far corners of the cells there.
std::vector<SurfacePatch> make_patches(const OrientedSamples& samples, std::span<const Neighbourhood> neighbourhoods,
                                       float spacing, float cell) {
  constexpr float kSupportSpacings = 3;
  constexpr float kSupportCells = 2;
  std::vector<SurfacePatch> patches;
  for (size_t i = 0; i < neighbourhoods.size(); ++i) {
    const float own_spacing = neighbourhoods[i].spacing();
    if (!(own_spacing > 0 && own_spacing < kMaxSparseness * spacing) || is_stray(neighbourhoods[i], neighbourhoods))
      continue;
    const float support = std::hypot(kSupportSpacings * own_spacing, kSupportCells * cell);
    patches.push_back({samples.positions[i], samples.normals[i], support, samples.colours[i]});
  }
  return patches;
}

std::optional<MeshData> mesh_samples(OrientedSamples samples, float wanted_cell, Closure closure,
                                     const Progress& progress = {}) {
  if (samples.positions.size() < kMinPoints) return std::nullopt;
  const auto neighbourhoods = find_neighbourhoods(samples.positions);
  const float spacing = typical_spacing(neighbourhoods);
  if (spacing == 0 || progress.cancelled()) return std::nullopt;
  if (samples.normals.empty() || !normals_are_coherent(samples.normals, neighbourhoods))
    samples.normals = fit_oriented_normals(samples.positions, neighbourhoods);

  const float cell = affordable_cell(wanted_cell, neighbourhoods, spacing);
  const auto patches = make_patches(samples, neighbourhoods, spacing, cell);
  MeshData mesh = surface_nets(find_crossed_cells(patches, cell, progress), cell);
  if (mesh.indices.empty() || progress.cancelled()) return std::nullopt;
  repair_mesh(mesh, closure, std::max(cell, spacing));
  mesh.origin = samples.origin;
  mesh.set_bounds(bounds_of(mesh.positions));
  return mesh;
}

bool is_usable(float cell) { return std::isnormal(cell) && cell > 0; }

}  // namespace

std::optional<MeshData> reconstruct_surface(std::span<const Vec3> positions, std::span<const Vec3> normals,
                                            std::span<const Rgba8> colours, float cell, DVec3 origin,
                                            const Progress& progress) {
  if (!is_usable(cell)) return std::nullopt;
  return mesh_samples(finite_samples(positions, normals, colours, origin), cell, Closure::Holes, progress);
}

std::optional<MeshData> clean_mesh(std::span<const Vec3> positions, std::span<const Rgb8> colours, DVec3 origin,
                                   const MeshCleanSettings& settings) {
  constexpr float kVoxelCells = 0.7f;
  const OrientedSamples samples = finite_samples(positions, {}, colours, origin);
  const float cell =
      settings.cell ? *settings.cell : settings.detail_factor * typical_spacing(find_neighbourhoods(samples.positions));
  if (!is_usable(cell)) return std::nullopt;
  return mesh_samples(thin_out(samples, kVoxelCells * cell), cell, settings.open_scan ? Closure::Gaps : Closure::Solid);
}

std::optional<MeshData> mesh_splats_once(const SplatSet& splats, float cell) {
  if (!is_usable(cell)) return std::nullopt;
  return mesh_samples(thin_out(sample_opaque_splats(splats, cell), cell), cell, Closure::Holes);
}

float base_splat_cell(const SplatSet& splats) {
  const float extent = std::max(0.001f, max_component(splats.bounds().size()));
  const auto scale = typical_splat_scale(splats);
  return std::clamp(scale ? 1.5f * *scale : extent / 256, extent / 1024, extent / 16);
}

std::optional<std::vector<MeshData>> mesh_splats(const SplatSet& splats, uint32_t levels) {
  std::vector<MeshData> chain;
  float cell = base_splat_cell(splats);
  for (uint32_t level = 0; level < levels; ++level, cell *= 2) {
    if (auto mesh = mesh_splats_once(splats, cell)) chain.push_back(*std::move(mesh));
  }
  return chain.empty() ? std::nullopt : std::optional(std::move(chain));
}

}  // namespace qeb
