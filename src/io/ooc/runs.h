#pragma once

#include "base/progress.h"
#include "io/ooc/record.h"

namespace qeb {

// Collects records and writes them to a directory as files that are each sorted by key.
class RunWriter {
 public:
  // Of memory per record of a run.
  static constexpr size_t kBytesPerRecord = sizeof(OocRecord) + 16;

  // Adds the records to `progress` as they are written.
  RunWriter(fs::path directory, size_t capacity, const OctreeCube& root, Progress& progress);

  size_t capacity() const { return capacity_; }

  // Room for the next `count` records, at most `capacity()`, which the caller fills except for the keys. Records left
  // without a finite position are dropped.
  Result<std::span<OocRecord>> append(size_t count);

  // Writes the last run and returns the paths of all, in order; call it once. Equal keys keep the order they were
  // appended in.
  Result<std::vector<fs::path>> finish();

  // Of the records written so far.
  const Bounds& bounds() const { return bounds_; }

 private:
  Status write_run();

  fs::path directory_;
  size_t capacity_;
  MortonCube cube_;
  Progress& progress_;
  LargeVector<OocRecord> records_;
  std::vector<fs::path> paths_;
  Bounds bounds_;
};

}  // namespace qeb
