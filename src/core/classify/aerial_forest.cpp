// The forest of the aerial model. scripts/fit_aerial_forest.py fits it on classified surveys and writes
// aerial_forest.txt, which the build embeds.

#include "base/bytes.h"
#include "base/embed.h"
#include "core/classify/aerial.h"

QEB_EMBED(aerial_forest_text, QEB_AERIAL_FOREST);

namespace qeb {

const RandomForest& aerial_forest() {
  static const RandomForest forest = [] {
    const Bytes text(aerial_forest_text_begin, aerial_forest_text_end);
    auto read = read_forest(as_text(text), kAerialValueCount);
    if (!read) panic("the built-in aerial forest is unreadable: {}", read.error().chain());
    return *std::move(read);
  }();
  return forest;
}

}  // namespace qeb
