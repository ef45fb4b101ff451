#pragma once

// What the fuzz targets share. A run fuzzes the one format that QEB_FUZZ_FORMAT names.

#include "base/bytes.h"
#include "base/result.h"
#include "core/store/point_store.h"

namespace qeb::fuzz {

struct Format {
  std::string_view name;
  void (*read)(Bytes input);
};

// Each target defines its own.
std::span<const Format> formats();

// A private folder that lasts as long as the run.
const fs::path& scratch_folder();

// Replaces a file; a relative path lies in the scratch folder.
fs::path write_input(const fs::path& name, Bytes contents);

// Walks the tree as sampling and picking do.
void use_store(const PointStore& store);

}  // namespace qeb::fuzz
