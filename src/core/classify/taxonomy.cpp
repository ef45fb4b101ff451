#include "core/classify/taxonomy.h"

#include <algorithm>

#include "base/colour.h"
#include "base/text.h"

namespace qeb {
namespace {

constexpr TemplateClass kIndoorClasses[] = {
    {"Ceiling", {92, 156, 226}},    {"Floor", {173, 120, 66}},  {"Wall", {226, 216, 198}},
    {"Structure", {150, 110, 200}}, {"Window", {72, 206, 236}}, {"Door", {234, 128, 36}},
    {"Table", {86, 194, 110}},      {"Seat", {40, 185, 160}},   {"Storage", {222, 178, 72}},
    {"Clutter", {142, 142, 150}},
};

constexpr TemplateClass kOutdoorClasses[] = {
    {"Ground", {150, 120, 85}},  {"Low Veg", {190, 214, 120}}, {"Medium Veg", {110, 186, 90}},
    {"High Veg", {40, 120, 55}}, {"Building", {205, 125, 80}}, {"Other", {140, 140, 150}},
};

constexpr TemplateClass kPowerlinesClasses[] = {
    {"Ground", {150, 120, 85}},    {"Vegetation", {95, 175, 85}},      {"Building", {205, 125, 80}},
    {"Powerline", {255, 225, 40}}, {"Pole/Structure", {90, 175, 220}}, {"Other", {140, 140, 150}},
};

constexpr TemplateClass kStreetscapeClasses[] = {
    {"Others", {140, 140, 150}},          {"Bushes", {150, 200, 110}},        {"Trees", {60, 150, 70}},
    {"Buildings", {205, 125, 80}},        {"Cars", {175, 120, 205}},          {"Bridges", {120, 130, 160}},
    {"Support Columns", {160, 140, 180}}, {"Fences", {222, 178, 72}},         {"Traffic Signs", {240, 60, 70}},
    {"Other Signs", {255, 140, 60}},      {"Traffic Lights", {200, 220, 60}}, {"Poles", {90, 175, 220}},
    {"Wires", {130, 220, 225}},           {"Forest", {30, 105, 50}},          {"Mailboxes", {235, 100, 180}},
};

constexpr TemplateClass kFactoryClasses[] = {
    {"Floor", {173, 120, 66}},    {"Wall", {226, 216, 198}},     {"Ceiling", {92, 156, 226}},
    {"Pipe", {255, 170, 60}},     {"Vessel", {200, 90, 150}},    {"Structure", {150, 110, 200}},
    {"Walkway", {110, 200, 170}}, {"Equipment", {90, 175, 220}}, {"Cable Tray", {210, 200, 90}},
    {"Other", {140, 140, 150}},
};

constexpr TemplateInfo kTemplates[] = {
    {"indoor", "Indoor", kIndoorClasses, indoor_class::Clutter},
    {"outdoor", "Outdoor", kOutdoorClasses, outdoor_class::Other},
    {"powerlines", "Powerlines", kPowerlinesClasses, powerline_class::Other},
    {"streetscape", "Streetscape", kStreetscapeClasses, street_class::Others},
    {"factory", "Factory", kFactoryClasses, factory_class::Other},
};

constexpr TemplateClass kUnnamedClass{"Unnamed", {140, 140, 150}};

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
  constexpr std::u32string_view kSingles = U" \x85\xA0\u1680\u2028\u2029\u202F\u205F\u3000";
  return (c >= U'\t' && c <= U'\r') || (c >= 0x2000 && c <= 0x200A) || kSingles.contains(c);
}

std::string trimmed_name(std::string_view name) {
  const std::u32string characters = decode_utf8(name);
  std::u32string_view rest = characters;
  while (!rest.empty() && is_white_space(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && is_white_space(rest.back())) rest.remove_suffix(1);
  return encode_utf8(rest);
}

// Golden-ratio steps through the hues from green to magenta, which the templates use least.
Rgb8 user_class_colour(uint8_t id) {
  const float turns = id * 0.618034f + 0.42f;
  return hsv_to_rgb8((turns - std::trunc(turns)) * 0.62f + 0.3f, 0.52f, 0.88f);
}

TemplateClass resolve(const Taxonomy& taxonomy, uint8_t id) {
  const auto built_in = template_info(taxonomy.class_template).classes;
  if (id >= taxonomy.class_count()) return kUnnamedClass;
  if (id >= built_in.size()) {
    const UserClass& added = taxonomy.user_classes[id - built_in.size()];
    return {added.name, added.colour};
  }
  const auto found = std::ranges::find(taxonomy.overrides, id, &ClassOverride::class_id);
  return found == taxonomy.overrides.end() ? built_in[id] : TemplateClass{found->name, found->colour};
}

void restyle(Taxonomy& taxonomy, uint8_t id, std::string name, Rgb8 colour) {
  if (id >= taxonomy.template_class_count()) {
    taxonomy.user_classes[id - taxonomy.template_class_count()] = {std::move(name), colour};
    return;
  }
  taxonomy.clear_override(id);
  const auto later = std::ranges::find_if(taxonomy.overrides, [&](const auto& other) { return other.class_id > id; });
  taxonomy.overrides.insert(later, {id, std::move(name), colour});
}

}  // namespace

const TemplateInfo& template_info(TaxonomyTemplate which) { return at(kTemplates, std::to_underlying(which)); }

std::optional<TaxonomyTemplate> template_from_key(std::string_view key) {
  for (const TaxonomyTemplate which : kTaxonomyTemplates) {
    if (template_info(which).key == key) return which;
  }
  return std::nullopt;
}

size_t Taxonomy::class_count() const { return std::min(template_class_count() + user_classes.size(), kMaxClasses); }

std::string_view Taxonomy::class_name(uint8_t id) const { return resolve(*this, id).name; }

Rgb8 Taxonomy::class_colour(uint8_t id) const { return resolve(*this, id).colour; }

void Taxonomy::set_template(TaxonomyTemplate next) {
  if (next != class_template) overrides.clear();
  class_template = next;
}

std::optional<uint8_t> Taxonomy::add_class(std::string_view name) {
  std::string trimmed = trimmed_name(name);
  if (trimmed.empty() || class_count() == kMaxClasses) return std::nullopt;
  const auto id = static_cast<uint8_t>(class_count());
  user_classes.push_back({std::move(trimmed), user_class_colour(id)});
  return id;
}

bool Taxonomy::remove_class(uint8_t id) {
  if (id < template_class_count() || id >= class_count()) return false;
  user_classes.erase(user_classes.begin() + (id - template_class_count()));
  return true;
}

bool Taxonomy::rename_class(uint8_t id, std::string_view name) {
  std::string trimmed = trimmed_name(name);
  if (trimmed.empty() || id >= class_count() || trimmed == class_name(id)) return false;
  restyle(*this, id, std::move(trimmed), class_colour(id));
  return true;
}

bool Taxonomy::set_class_colour(uint8_t id, Rgb8 colour) {
  if (id >= class_count() || colour == class_colour(id)) return false;
  restyle(*this, id, std::string(class_name(id)), colour);
  return true;
}

bool Taxonomy::clear_override(uint8_t id) {
  return std::erase_if(overrides, [&](const ClassOverride& entry) { return entry.class_id == id; }) > 0;
}

}  // namespace qeb
