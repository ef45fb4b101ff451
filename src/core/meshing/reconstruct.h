#pragma once

// Meshes from points and from splats. All give manifold meshes with vertex normals and colours, or none when the input
// is too little or too degenerate to hold a surface. Points that are not finite are ignored.

#include "base/progress.h"
#include "core/data/mesh_data.h"
#include "core/data/splat_set.h"

namespace qeb {

// The surface of oriented points, with its holes capped; the outer border of an open scan stays open. `cell` is raised
// where it is under an eighth of the point spacing or would give over six million vertices. Normals that contradict
// each other are fitted anew. None if it is cancelled in time.
std::optional<MeshData> reconstruct_surface(std::span<const Vec3> positions, std::span<const Vec3> normals,
                                            std::span<const Rgba8> colours, float cell, DVec3 origin,
                                            const Progress& progress = {});

struct MeshCleanSettings {
  std::optional<float> cell;
  float detail_factor = 1.4f;  // The automatic cell in point spacings, so larger is coarser.
  bool open_scan = false;      // Leave the surface single-sided instead of making it watertight.

  // Carried for callers; they have no effect.
  bool first_switch = false;
  bool second_switch = true;
};

// Needs no normals. Unless the scan is open, holes are capped and what remains open gets a thin back.
std::optional<MeshData> clean_mesh(std::span<const Vec3> positions, std::span<const Rgb8> colours, DVec3 origin,
                                   const MeshCleanSettings& settings);

std::optional<MeshData> mesh_splats_once(const SplatSet& splats, float cell);

// The cell that suits a capture: 1.5 typical splat scales, held between 1/1024 and 1/16 of its longest side.
float base_splat_cell(const SplatSet& splats);

// Up to `levels` meshes, the finest first, each with twice the cell of the last; none if no level has a surface.
std::optional<std::vector<MeshData>> mesh_splats(const SplatSet& splats, uint32_t levels);

}  // namespace qeb
