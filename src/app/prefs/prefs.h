#pragma once

#include <array>
#include <set>
#include <string>

#include "core/classify/class_model.h"
#include "core/classify/taxonomy.h"
#include "core/measure/volume_base.h"
#include "render/frame_params.h"

namespace qeb {

enum class MeasureMode : uint8_t { Point, Distance, Area, Volume };
enum class ExportFormat : uint8_t { Ply, Las, Csv, Usd, Web };

// The word that preferences and projects store for a mode; an unknown word means Distance.
std::string_view measure_mode_key(MeasureMode mode);
MeasureMode measure_mode_from_key(std::string_view key);

template <class T>
struct SettingRange {
  T min;
  T max;
};

inline constexpr SettingRange<float> kPointSizeRange{0.001f, 4};
inline constexpr SettingRange<float> kRenderScaleRange{1, 4};
inline constexpr SettingRange<float> kSharpenRange{0, 0.8f};
inline constexpr SettingRange<float> kFlySpeedRange{0.05f, 30};
inline constexpr SettingRange<float> kDeviationTolRange{0.001f, 10};
inline constexpr SettingRange<uint32_t> kVoxelResRange{40, 2048};
inline constexpr SettingRange<uint32_t> kPoissonDepthRange{6, 9};
inline constexpr SettingRange<float> kConvTargetRange{0.2f, 50};

// The user's lasting choices. The interface edits `App::settings` directly, and the autosave notices.
// Numbered choices are always within their lists.
struct Prefs {
  float point_size = 1;  // 1 draws each point at its own sample spacing.
  MeshMode mesh_shade = MeshMode::Shaded;
  bool edl_enabled = true;
  float render_scale = 2;
  float sharpen = 0.8f;
  bool fx_shading = true;
  bool fx_infill = true;
  bool surface_recon = true;
  bool show_grid = true;
  bool surfels_on = false;
  bool fly_invert_y = false;
  float fly_speed = 1;
  bool lod_diag = false;

  MeasureMode measure_mode = MeasureMode::Distance;
  VolumeBase volume_base = VolumeBase::Fitted;
  bool volume_show_base = true;

  float deviation_tol = 0.05f;  // Metres.
  bool seg_fine = false;
  bool tiled_analysis = true;
  ClassModel class_variant = ClassModel::Indoor;
  uint32_t voxel_res = 140;
  uint32_t poisson_depth = 7;
  bool meshclean_open_scan = false;
  bool meshclean_fast = true;

  float conv_target = 5;  // Millions of points.
  bool conv_denoise = true;
  size_t conv_denoise_strength = 1;  // Light, standard, aggressive.

  size_t export_res = 1;             // 720p, 1080p, 1440p.
  size_t export_fps = 2;             // 24, 30, 60.
  std::set<std::string> export_sel;  // The keys of the fly-through render modes.

  Taxonomy taxonomy;

  float rep_tol_mm = 25;
  float rep_pass_pct = 95;

  ExportFormat exp_format = ExportFormat::Ply;
  bool exp_usd_y_up = false;
  bool exp_colors = true;
  bool exp_seg = false;
  bool exp_class = false;
  size_t exp_limit = 0;  // All points, ten million, one million.
  bool exp_oriented = false;

  bool show_props = true;
  bool show_cameras = true;
  bool quality_chosen = false;  // The first start has chosen a quality for this GPU.

  // Gives every number outside its range its default, and drops what the class vocabulary cannot hold.
  void sanitize();

  bool operator==(const Prefs&) const = default;
};

}  // namespace qeb
