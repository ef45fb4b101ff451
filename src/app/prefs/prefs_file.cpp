#include "app/prefs/prefs_file.h"

#include "app/prefs/prefs_json.h"
#include "os/atomic_file.h"
#include "os/program.h"

namespace qeb {
namespace {

constexpr double kAutosaveDelaySeconds = 2;

fs::path prefs_path() { return config_dir() / "prefs.json"; }

}  // namespace

fs::path config_dir() { return os::user_folder(os::UserFolder::config) / "qeb"; }

PrefsFile load_prefs() {
  const ParsedPrefs parsed = prefs_from_json(os::read_file(prefs_path()).value_or("")).value_or(ParsedPrefs{});
  return {.prefs = parsed.prefs, .prefs_dirty = parsed.needs_rewrite};
}

void save_prefs(const Prefs& prefs) {
  std::ignore = os::create_directories(config_dir());
  std::ignore = os::replace_file(prefs_path(), bytes_of(prefs_to_json(prefs)));
}

void autosave_prefs(PrefsFile& file, const Prefs& settings, double now) {
  Prefs snapshot = settings;
  snapshot.sanitize();
  if (snapshot != file.prefs) file = {.prefs = std::move(snapshot), .prefs_dirty = true};
  if (!file.prefs_dirty) return;
  if (!file.prefs_changed_at) file.prefs_changed_at = now;
  if (now - *file.prefs_changed_at >= kAutosaveDelaySeconds) flush_prefs(file);
}

void flush_prefs(PrefsFile& file) {
  if (std::exchange(file.prefs_dirty, false)) save_prefs(file.prefs);
}

}  // namespace qeb
