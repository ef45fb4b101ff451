#pragma once

#include "core/classify/taxonomy.h"

namespace qeb {

enum class ClassModel : uint8_t { Indoor, Powerline, PowerlineDev, OutdoorLidar, StreetscapeDev };

struct ClassModelInfo {
  ClassModel model;
  std::string_view key;  // As stored in preferences and projects.
  std::string_view display_name;
  TaxonomyTemplate class_template;  // Whose ids the model writes.
  bool takes_scene_up;              // Else it finds the up axis in the points.
};

inline constexpr std::array<ClassModelInfo, 5> kClassModels{{
    {ClassModel::Indoor, "indoor", "Indoor", TaxonomyTemplate::Indoor, true},
    {ClassModel::Powerline, "powerline", "Powerlines (legacy)", TaxonomyTemplate::Powerlines, false},
    {ClassModel::PowerlineDev, "powerline-dev", "Powerlines", TaxonomyTemplate::Powerlines, false},
    {ClassModel::OutdoorLidar, "outdoor-lidar", "Outdoor (LiDAR)", TaxonomyTemplate::Outdoor, true},
    {ClassModel::StreetscapeDev, "streetscape-dev", "Streetscape (Dev)", TaxonomyTemplate::Streetscape, true},
}};

inline const ClassModelInfo& model_info(ClassModel model) { return at(kClassModels, std::to_underlying(model)); }

// An unknown key reads as the indoor model.
constexpr ClassModel model_from_key(std::string_view key) {
  for (const ClassModelInfo& info : kClassModels) {
    if (info.key == key) return info.model;
  }
  return ClassModel::Indoor;
}

// A class id for every point, segment or representative.
using Classes = std::vector<uint8_t>;

}  // namespace qeb
