#pragma once

#include <map>

#include "app/colour/colouring.h"
#include "app/confirmation.h"
#include "app/jobs/job_slot.h"
#include "app/scene/labels.h"
#include "app/view/section.h"
#include "app/view/up_axis.h"
#include "app/view/view_sphere.h"
#include "base/indirect.h"
#include "core/analyze/deviation_stats.h"
#include "core/data/loaded_data.h"
#include "core/scene/placement.h"
#include "core/scene/scene_item.h"

namespace qeb {

struct GraphState;
struct PlacingState;
struct PrimDecomposition;
struct ReviewState;

// A dataset loaded beside the primary one, as points in the scene's coordinates. Its position in the list of layers is
// also its index in the renderer.
struct ComparisonLayer {
  fs::path path;
  std::shared_ptr<const PointStore> store;
  uint64_t item_id = 0;
  std::shared_ptr<const MeshData> mesh;  // The positions and triangles that the points were sampled from, if any.
};

// The distances from the primary cloud to a layer.
struct Deviation {
  PerPoint<float> distances;
  DeviationStats stats;
  float tolerance = 0;  // The one that `stats` was computed with.
  std::string reference_name;
  size_t reference_layer = 0;
};

// What has been computed from the primary points, labels apart. It goes when they are replaced.
struct DerivedResults {
  PerPoint<Vec3> point_normals;
  bool surfel_normals_uploaded = false;
  bool normals_unavailable = false;  // Memory for them was refused, so surfels do not keep asking.
  std::optional<Deviation> deviation;
  std::shared_ptr<const MeshData> segment_mesh;  // The latest mesh made from the dataset.
  std::shared_ptr<const PrimDecomposition> decomposition;
};

// The picks of the measure tool, in data coordinates.
struct LiveMeasurement {
  std::optional<Vec3> a;
  std::optional<Vec3> b;
  std::vector<Vec3> polygon;

  bool operator==(const LiveMeasurement&) const = default;
};

// A layer of the opened project that did not load. The next save writes it again, so that it is not lost for good.
struct KeptLayer {
  fs::path path;
  std::optional<Placement> placement;

  bool operator==(const KeptLayer&) const = default;
};

// What a project keeps of the work in a scene, as it was when the project was last saved or opened; a new scene holds
// none. The labels are known by their arrays, which are never changed in place, and are not kept alive by this.
struct SavedContent {
  std::weak_ptr<const std::vector<uint32_t>> segment_labels;
  std::weak_ptr<const std::vector<uint8_t>> class_labels;
  std::weak_ptr<const std::vector<uint32_t>> instance_labels;
  ClassModel class_kind = ClassModel::Indoor;
  std::vector<uint8_t> hidden_classes;
  std::vector<uint8_t> locked_classes;
  std::map<uint64_t, Placement> placements;
  std::vector<fs::path> layers;  // Those loaded and those kept unloaded, sorted.
  LiveMeasurement measurement;
};

struct SceneJobs {
  JobSlot<struct SegmentJobResult> segmentation;
  bool classify_after_segment = false;
  JobSlot<struct ClassifyJobResult> classification;
  std::string_view analysis_label = "Working";  // What the classification slot is doing.
  JobSlot<Deviation> comparison;
  JobSlot<std::vector<Vec3>> normals;
  JobSlot<struct VoxelSet> voxels;
  JobSlot<std::optional<MeshData>> surface;
  JobSlot<std::optional<MeshData>> clean_mesh;
  JobSlot<struct SplatLodJobResult> splat_lod;
  JobSlot<struct SplatMergeJobResult> splat_merge;
  JobSlot<struct AlignmentResult> alignment;
  JobSlot<struct DecomposeJobResult> decomposition;
};

// Everything that belongs to one dataset. A new dataset replaces it whole, so that nothing can be left over and no job
// of the old scene can deliver into the new one.
struct SceneState {
  SceneState();
  SceneState(SceneState&&) noexcept;
  SceneState& operator=(SceneState&&) noexcept;
  ~SceneState();

  // The primary dataset: at most one of the three.
  std::shared_ptr<const PointStore> store;
  std::shared_ptr<const SplatSet> splats;
  std::shared_ptr<const MeshData> scene_mesh;
  std::vector<SourceCamera> source_cameras;

  std::optional<fs::path> source_path;  // None for data that no file holds as it is.
  std::optional<fs::path> project_path;
  // A project that was opened into this scene without its labels. Save As offers a name beside it, not the file.
  std::optional<fs::path> unrestored_project;
  SavedContent saved;
  bool is_preview = false;                         // The points are a sample of `source_path`.
  std::optional<uint64_t> analysis_subset_points;  // Set when a thinned copy has replaced the cloud.

  DVec3 scene_origin{};  // Data coordinates are offsets from this.
  Bounds scene_bounds;
  ViewSphere view_sphere;
  UpAxis up_axis = UpAxis::Z;

  std::vector<SceneItem> items;  // The primary dataset first.
  std::optional<uint64_t> selected_layer;
  LayerKind selected_kind = LayerKind::PointCloud;
  std::vector<ComparisonLayer> comparison_layers;
  std::map<uint64_t, Placement> layer_placements;  // By item id.
  std::vector<KeptLayer> kept_layers;
  std::string missing_layers_notice;  // The warning that named the layers of the project that could not load.
  size_t chosen_reference = 0;        // The layer that the next comparison measures against.

  Labels labels;
  DerivedResults derived;
  Colouring colouring;
  SectionSettings section;
  LiveMeasurement measurement;
  Indirect<struct MeasureState> measuring;
  Indirect<PlacingState> placing;
  Indirect<GraphState> graph;
  Indirect<ReviewState> review;
  Indirect<struct PanoramaView> panoramas;
  Indirect<struct E57Photos> e57_photos;
  Confirmations confirmations;
  SceneJobs jobs;

  // Whether there is a cloud or a splat capture to analyse.
  bool has_points() const { return store || splats; }

  // Of the cloud or the splats; 0 without either.
  uint64_t point_count() const { return store ? store->point_count : splats ? splats->count : 0; }

  // The file whose caches describe the points as they are: none for a preview, a thinned copy or a repositioned cloud.
  std::optional<fs::path> cache_source() const;

  // Null if there is no such item.
  const SceneItem* find_item(uint64_t id) const;
  SceneItem* find_item(uint64_t id);

  // The position among the comparison layers of the one with that item id.
  std::optional<size_t> layer_index(uint64_t id) const;

  // In the display frame of `up_axis`.
  Bounds display_bounds() const;

  // The cut of the 2D tool; none while it is off or the scene is empty.
  std::optional<SectionPlane> section_plane() const { return qeb::section_plane(section, display_bounds()); }
};

}  // namespace qeb
