#pragma once

// The class vocabulary: names and colours for the class ids that models write and users paint.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/math.h"

namespace qeb {

enum class TaxonomyTemplate : uint8_t { Indoor, Outdoor, Powerlines, Streetscape, Factory };

inline constexpr std::array kTaxonomyTemplates{TaxonomyTemplate::Indoor, TaxonomyTemplate::Outdoor,
                                               TaxonomyTemplate::Powerlines, TaxonomyTemplate::Streetscape,
                                               TaxonomyTemplate::Factory};

// The class ids of each template.
namespace indoor_class {
enum : uint8_t { Ceiling, Floor, Wall, Structure, Window, Door, Table, Seat, Storage, Clutter };
}
namespace outdoor_class {
enum : uint8_t { Ground, LowVeg, MediumVeg, HighVeg, Building, Other };
}
namespace powerline_class {
enum : uint8_t { Ground, Vegetation, Building, Powerline, Pole, Other };
}
namespace street_class {
enum : uint8_t {
  Others,
  Bushes,
  Trees,
  Buildings,
  Cars,
  Bridges,
  SupportColumns,
  Fences,
  TrafficSigns,
  OtherSigns,
  TrafficLights,
  Poles,
  Wires,
  Forest,
  Mailboxes
};
}
namespace factory_class {
enum : uint8_t { Floor, Wall, Ceiling, Pipe, Vessel, Structure, Walkway, Equipment, CableTray, Other };
}

struct TemplateClass {
  std::string_view name;
  Rgb8 colour;
};

struct TemplateInfo {
  std::string_view key;  // As stored in the preferences.
  std::string_view display_name;
  std::span<const TemplateClass> classes;
  uint8_t catch_all;  // Given to points that lose their class or never get one.
};

const TemplateInfo& template_info(TaxonomyTemplate which);
std::optional<TaxonomyTemplate> template_from_key(std::string_view key);

struct UserClass {
  std::string name;
  Rgb8 colour;

  bool operator==(const UserClass&) const = default;
};

// The user's name and colour for a class of the template.
struct ClassOverride {
  uint8_t class_id;
  std::string name;
  Rgb8 colour;

  bool operator==(const ClassOverride&) const = default;
};

// Ids run through the template's classes and then through the user's. The editing operations say whether anything
// changed; names are trimmed and may not be empty.
struct Taxonomy {
  static constexpr size_t kMaxClasses = 256;

  TaxonomyTemplate class_template = TaxonomyTemplate::Indoor;
  std::vector<UserClass> user_classes;
  std::vector<ClassOverride> overrides;  // By ascending id.

  size_t template_class_count() const { return template_info(class_template).classes.size(); }
  uint8_t catch_all_class() const { return template_info(class_template).catch_all; }
  size_t class_count() const;

  // "Unnamed" and grey for an id beyond the vocabulary. The name is valid until the next edit.
  std::string_view class_name(uint8_t id) const;
  Rgb8 class_colour(uint8_t id) const;

  // Another template drops the overrides and renumbers the user's classes.
  void set_template(TaxonomyTemplate next);

  // The id of the new class; none for an empty name or a full vocabulary.
  std::optional<uint8_t> add_class(std::string_view name);

  // Only user classes can go. Later ids move down by one; relabelling the points is the caller's work.
  bool remove_class(uint8_t id);

  bool rename_class(uint8_t id, std::string_view name);
  bool set_class_colour(uint8_t id, Rgb8 colour);
  bool clear_override(uint8_t id);

  bool operator==(const Taxonomy&) const = default;
};

}  // namespace qeb
