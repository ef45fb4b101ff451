#pragma once

// "prefs.json" and when it is written. Every failure here is silent: the defaults stand in, or the old file stays.

#include "app/prefs/prefs.h"
#include "base/format.h"

namespace qeb {

// The per-user configuration directory. It may not exist yet.
fs::path config_dir();

struct PrefsFile {
  Prefs prefs;  // As last seen by the autosave.
  bool prefs_dirty = false;
  std::optional<double> prefs_changed_at;  // Frame time.
};

PrefsFile load_prefs();
void save_prefs(const Prefs& prefs);

// Called every frame; writes two seconds after the last change of `settings`.
void autosave_prefs(PrefsFile& file, const Prefs& settings, double now);

// Writes a change that the autosave has seen and not yet written.
void flush_prefs(PrefsFile& file);

}  // namespace qeb
