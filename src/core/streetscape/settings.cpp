#include "core/streetscape/settings.h"

#include "base/env.h"
#include "base/text.h"
#include "core/streetscape/streets.h"

namespace qeb {
namespace {

void read_unclamped(const char* name, float& value) { value = env::number(name, value, -kInfinity, kInfinity); }

// Unlike QEB's other switches, these mind the case of their words.
bool is_one_of(const char* name, std::string_view digit, std::string_view word) {
  const auto value = env::text(name);
  return value == digit || value == word;
}

// A value that is not UTF-8 is taken as no value at all, so it keeps the default.
std::string text_or(const char* name, std::string fallback) {
  const auto value = env::text(name);
  return value && is_valid_utf8(*value) ? *value : fallback;
}

}  // namespace

StreetSettings street_settings() {
  StreetSettings settings;
  settings.voxel = env::number("QEB_ST_VOXEL", settings.voxel, 0.05f, 0.3f);

  TerrainSettings& terrain = settings.terrain;
  terrain.cell = env::number("QEB_ST_DTM_CELL", terrain.cell, 0.5f, 10);
  terrain.window = env::number("QEB_ST_DTM_WIN", terrain.window, 1, 40);
  terrain.tolerance = env::number("QEB_ST_DTM_TOL", terrain.tolerance, 0.05f, 10);
  terrain.slope = env::number("QEB_ST_DTM_SLOPE", terrain.slope, 0, 2);
  terrain.rise = env::number("QEB_ST_DTM_RISE", terrain.rise, 0.1f, 20);

  if (const std::string mode = text_or("QEB_ST_INT_AGG", "p75"); mode != "p75") {
    settings.intensity_mode = mode == "max" ? IntensityMode::Maximum : IntensityMode::Mean;
  }
  settings.postprocess = !is_one_of("QEB_ST_POSTPROCESS", "0", "false");
  settings.sign_recovery = is_one_of("QEB_ST_SIGN_RECOVERY", "1", "true");
  settings.sign_filter = is_one_of("QEB_ST_SIGN_FILTER", "1", "true");

  SignLimits& signs = settings.sign_limits;
  signs.min_reps = env::number<uint64_t>("QEB_ST_SIGN_MIN_REPS").value_or(signs.min_reps);
  read_unclamped("QEB_ST_SIGN_MAX_HORIZ", signs.max_horizontal);
  read_unclamped("QEB_ST_SIGN_MAX_VERT", signs.max_vertical);
  read_unclamped("QEB_ST_SIGN_HAG_MIN", signs.heights.min);
  read_unclamped("QEB_ST_SIGN_HAG_MAX", signs.heights.max);
  return settings;
}

double street_sign_threshold() { return env::number("QEB_ST_SIGN_THRESH", 0.35f, 0, 1); }

}  // namespace qeb
