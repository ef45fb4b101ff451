#pragma once

#include <memory>
#include <span>
#include <vector>

#include "gpu/device.h"
#include "render/frame_params.h"
#include "render/layers/panorama.h"
#include "render/points/lod_selection.h"
#include "render/points/point_colours.h"
#include "render/settings.h"

namespace qeb {

struct MeshData;
struct SplatSet;
struct VoxelSet;
struct RendererState;

struct FrameStats {
  uint64_t point_total = 0;   // The cloud's points or the splats; a mesh scene has none.
  uint64_t drawn = 0;         // The points, triangles, voxels or splats of the last picture.
  uint64_t points_drawn = 0;  // Of those, the points and splats.
  LodStats lod;
};

enum class FrameOutcome { Drawn, Reused };

// RGBA8 pixels, top row first, without padding.
struct RenderedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return rgba.empty(); }
};

// Draws the 3D view. It is used from one thread, and its device must stay where it is for as long as it lives.
// Content that the GPU cannot hold is reported to the device's error handler and not drawn.
class Renderer {
 public:
  // `target_format` is that of the passes given to `paint`.
  Renderer(gpu::Device& device, gpu::Format target_format,
           const RenderSettings& settings = RenderSettings::from_environment());
  Renderer(Renderer&&) noexcept;
  Renderer& operator=(Renderer&&) noexcept;
  ~Renderer();

  // Each of these four replaces the whole scene (cloud, normals, layers, splats, mesh and voxels) but for the panorama.

  // Uploads the cloud over the next frames, or streams it from then on if it exceeds the GPU point budget.
  void show_indexed_cloud(std::shared_ptr<const PointStore> store);
  // Uploads the whole cloud at once, in the given colours.
  void set_point_cloud(const PointStore& store, const PointColourFn& colour_of = {});
  void set_splats(const SplatSet& splats);
  void set_mesh_scene(const MeshData& mesh);

  // Uploads the shown cloud again in other colours. Its normals go; the rest of the scene stays.
  void set_resident_colours(const PointStore& store, const PointColourFn& colour_of);
  // Shows other splats and leaves the rest of the scene.
  void replace_splats(const SplatSet& splats);

  // Whether the cloud is streamed through the point pool.
  bool is_streaming() const;
  // Recolours a streamed cloud, and no other. With `hide_stale` a node vanishes until it has its new colours.
  void set_stream_colours(PointColourFn colour_of, bool hide_stale);
  // One per point in store order, for surfels. Any other count, or a streamed cloud, is left without normals.
  void set_point_normals(std::span<const Vec3> normals);

  // The points that the level of detail may draw of the main cloud.
  uint64_t point_budget() const;
  void set_point_budget(uint64_t points);

  // Comparison layers are known by the index that adding them returns; an index beyond them is ignored.
  size_t add_point_layer(const PointStore& store);
  void replace_point_layer(size_t index, const PointStore& store);
  void set_layer_visible(size_t index, bool visible);
  // The points of all the layers together.
  uint64_t layer_point_total() const;

  // Shows a mesh beside the rest of the scene, in place of any other mesh.
  void set_mesh(const MeshData& mesh);

  // Removes the mesh and shows the cubes in place of the points.
  void set_voxels(const VoxelSet& voxels);
  // Hides and shows the cubes, which stay uploaded. Does nothing without any.
  void set_voxel_view(bool shown);
  bool voxels_shown() const;
  uint32_t voxel_count() const;

  // Takes an equirectangular photograph as RGBA8 pixels, top row first.
  void set_panorama(Bytes rgba, gpu::Size size, const PanoramaPose& pose);
  void set_pano_opacity(float opacity);
  void clear_panorama();

  // Records the frame's off-screen passes; the encoder must be submitted before the next picture is asked for. When
  // the view (its frame time apart) and the content are those of the last frame and no work is pending, that frame's
  // picture is reused and nothing is recorded.
  FrameOutcome prepare(gpu::Encoder& encoder, const FrameParams& frame);
  // Draws the prepared picture over the pass's viewport, which should be `size_px` whole pixels.
  void paint(gpu::RenderPass& pass) const;

  // Whether further frames would change the picture by themselves: points are on their way or splats being sorted.
  bool has_pending_work() const;

  // The view at exactly its size, without supersampling. Waits for uploads and sorting, for up to 30 seconds of
  // streaming, and for the GPU. Empty when the size is beyond the device or the GPU reports an error.
  RenderedImage render_headless(const FrameParams& frame);

  const FrameStats& stats() const;

 private:
  // The state, for a change that the next frame must show.
  RendererState& change();

  std::unique_ptr<RendererState> state_;
};

}  // namespace qeb
