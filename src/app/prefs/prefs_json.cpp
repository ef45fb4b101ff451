#include "app/prefs/prefs_json.h"

#include "base/json.h"

namespace qeb {

template <>
struct JsonCodec<UserClass> {
  static Json write(const UserClass& added) { return Json::array({added.name, json_of(added.colour)}); }
  static Status read(const Json& json, UserClass& added) {
    if (!json.is_array() || json.size() != 2) return fail_json_type(json, "a name and a colour");
    QEB_TRY(read_json(json[0], added.name));
    return read_json(json[1], added.colour);
  }
};

template <>
struct JsonCodec<ClassOverride> {
  static Json write(const ClassOverride& edit) { return Json::array({edit.class_id, edit.name, json_of(edit.colour)}); }
  static Status read(const Json& json, ClassOverride& edit) {
    if (!json.is_array() || json.size() != 3) return fail_json_type(json, "a class id, a name and a colour");
    QEB_TRY(read_json(json[0], edit.class_id));
    QEB_TRY(read_json(json[1], edit.name));
    return read_json(json[2], edit.colour);
  }
};

namespace {

constexpr uint32_t kPrefsVersion = 2;

// Before version 2 this was the default point size, on another scale.
constexpr float kOldDefaultPointSize = 0.5f;

// The choices of a setting that the file stores as a word, in the order of their enumeration.
template <class Enum>
struct Words {
  Enum& value;
  std::vector<std::string_view> words;
};

template <class Enum, class KeyOf>
Words<Enum> words_of(Enum& value, size_t count, KeyOf key_of) {
  Words<Enum> choice{value};
  for (size_t i = 0; i < count; ++i) choice.words.push_back(key_of(static_cast<Enum>(i)));
  return choice;
}

// Calls `visit(key, setting)` for every key of the file, in its order.
template <class Visit>
void for_each_key(uint32_t& version, Prefs& p, Visit&& visit) {
  visit("version", version);
  visit("point_size", p.point_size);
  visit("mesh_shade", Words{p.mesh_shade, {"shaded", "albedo", "normals", "flat"}});
  visit("edl_enabled", p.edl_enabled);
  visit("render_scale", p.render_scale);
  visit("sharpen", p.sharpen);
  visit("fx_shading", p.fx_shading);
  visit("fx_infill", p.fx_infill);
  visit("surface_recon", p.surface_recon);
  visit("show_grid", p.show_grid);
  visit("surfels_on", p.surfels_on);
  visit("fly_invert_y", p.fly_invert_y);
  visit("fly_speed", p.fly_speed);
  visit("lod_diag", p.lod_diag);
  visit("measure_mode", words_of(p.measure_mode, 4, measure_mode_key));
  visit("volume_base", Words{p.volume_base, {"fitted", "lowest", "mean"}});
  visit("volume_show_base", p.volume_show_base);
  visit("deviation_tol", p.deviation_tol);
  visit("seg_fine", p.seg_fine);
  visit("tiled_analysis", p.tiled_analysis);
  visit("class_variant",
        words_of(p.class_variant, kClassModels.size(), [](auto model) { return model_info(model).key; }));
  visit("voxel_res", p.voxel_res);
  visit("poisson_depth", p.poisson_depth);
  visit("meshclean_open_scan", p.meshclean_open_scan);
  visit("meshclean_fast", p.meshclean_fast);
  visit("conv_target", p.conv_target);
  visit("conv_denoise", p.conv_denoise);
  visit("conv_denoise_strength", p.conv_denoise_strength);
  visit("export_res", p.export_res);
  visit("export_fps", p.export_fps);
  visit("export_sel", p.export_sel);
  visit("taxonomy_template", words_of(p.taxonomy.class_template, kTaxonomyTemplates.size(),
                                      [](auto which) { return template_info(which).key; }));
  visit("taxonomy_extra", p.taxonomy.user_classes);
  visit("taxonomy_overrides", p.taxonomy.overrides);
  visit("rep_tol_mm", p.rep_tol_mm);
  visit("rep_pass_pct", p.rep_pass_pct);
  visit("exp_format", p.exp_format);
  visit("exp_usd_y_up", p.exp_usd_y_up);
  visit("exp_colors", p.exp_colors);
  visit("exp_seg", p.exp_seg);
  visit("exp_class", p.exp_class);
  visit("exp_limit", p.exp_limit);
  visit("exp_oriented", p.exp_oriented);
  visit("show_props", p.show_props);
  visit("show_cameras", p.show_cameras);
  visit("quality_chosen", p.quality_chosen);
}

struct PrefsWriter {
  void operator()(const char* key, const auto& setting) { document[key] = json_of(setting); }
  void operator()(const char* key, const std::set<std::string>& keys) { document[key] = keys; }
  void operator()(const char* key, ExportFormat format) { document[key] = std::to_underlying(format); }

  template <class Enum>
  void operator()(const char* key, const Words<Enum>& choice) {
    document[key] = choice.words[std::to_underlying(choice.value)];
  }

  Json document = Json::object();
};

struct PrefsReader {
  void operator()(const char* key, auto&& setting) {
    fields.read_with(key, [&](const Json& json) { return read(json, setting); });
  }

  Status read(const Json& json, auto& setting) { return read_json(json, setting); }

  Status read(const Json& json, std::set<std::string>& keys) {
    std::vector<std::string> listed;
    QEB_TRY(read_json(json, listed));
    keys = {listed.begin(), listed.end()};
    needs_rewrite |= !std::ranges::equal(keys, listed);
    return {};
  }

  Status read(const Json& json, ExportFormat& format) {
    uint64_t number = 0;
    QEB_TRY(read_json(json, number));
    if (number <= std::to_underlying(ExportFormat::Web)) format = static_cast<ExportFormat>(number);
    return {};
  }

  template <class Enum>
  Status read(const Json& json, Words<Enum>& choice) {
    std::string word;
    QEB_TRY(read_json(json, word));
    const auto found = std::ranges::find(choice.words, word);
    if (found != choice.words.end()) choice.value = static_cast<Enum>(found - choice.words.begin());
    needs_rewrite |= found == choice.words.end();
    return {};
  }

  JsonFieldReader fields;
  bool needs_rewrite = false;
};

}  // namespace

std::string prefs_to_json(const Prefs& prefs) {
  uint32_t version = kPrefsVersion;
  Prefs visited = prefs;
  PrefsWriter writer;
  for_each_key(version, visited, writer);
  return pretty_json(writer.document);
}

Result<ParsedPrefs> prefs_from_json(std::string_view text) {
  if (text.starts_with("\uFEFF")) return fail("unexpected byte-order mark");
  const Json document = QEB_TRY(parse_json(text));

  uint32_t version = kPrefsVersion;
  Prefs prefs;
  PrefsReader reader{JsonFieldReader(document)};
  for_each_key(version, prefs, reader);
  QEB_TRY(reader.fields.finish());

  if (version < kPrefsVersion && std::abs(prefs.point_size - kOldDefaultPointSize) < 1e-6f) prefs.point_size = 1;
  prefs.sanitize();
  return ParsedPrefs{std::move(prefs), reader.needs_rewrite};
}

}  // namespace qeb
