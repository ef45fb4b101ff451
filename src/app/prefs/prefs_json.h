#pragma once

#include "app/prefs/prefs.h"
#include "base/result.h"

namespace qeb {

// The text of "prefs.json".
std::string prefs_to_json(const Prefs& prefs);

struct ParsedPrefs {
  Prefs prefs;
  bool needs_rewrite = false;  // The text held an unknown word or an unordered list.
};

// Reads an object of settings, or an array of their values in order. Missing and out-of-range settings take their
// defaults; one value of the wrong type fails the whole text.
Result<ParsedPrefs> prefs_from_json(std::string_view text);

}  // namespace qeb
