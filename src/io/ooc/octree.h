#pragma once

#include "base/function_ref.h"
#include "base/progress.h"
#include "io/ooc/record.h"

namespace qeb {

// The octree over records sorted by key, which are never copied as a whole. An inner node takes its representatives at
// even steps of its range of records; where an ancestor has taken one already, it takes the next. Its memory depends
// on the depth of the tree and on the batches it is asked for, never on the number of its nodes.
class OocOctree {
 public:
  // Is given records that belong at store position `first` and on, from several threads at once.
  using Sink = FunctionRef<Status(uint64_t first, OocRecords records)>;

  // Reads only the few keys that it searches. `records` must outlive the octree.
  OocOctree(OocRecords records, const OctreeCube& root, uint64_t capacity);

  std::span<const LodNode> nodes() const { return nodes_; }

  // Passes every record to `sink` once, reading the records from front to back in batches of about `batch_records`,
  // of which two are at hand at a time. A batch keeps 8 bytes for each of its records that an inner node takes.
  Status distribute(Progress& progress, uint64_t batch_records, Sink sink) const;

 private:
  struct Range {
    uint64_t begin;
    uint64_t end;

    uint64_t size() const { return end - begin; }
  };

  // The records that one node has taken, in order; the k-th goes to store position first + k.
  struct Taken {
    std::vector<uint64_t> records;
    uint64_t first;
  };
  using Path = std::vector<Taken>;

  class TakenWithin;
  class Batch;
  class LeafWalker;

  bool is_inner(Range range, const OctreeCube& cube) const;
  std::vector<uint64_t> take_representatives(const Path& path, Range range) const;
  // `taken` holds the representatives of an inner node.
  int32_t add_subtree(Range range, const OctreeCube& cube, Path& path, std::vector<uint64_t> taken);

  OocRecords records_;
  uint64_t capacity_;
  std::vector<LodNode> nodes_;
  std::vector<Range> ranges_;  // Of each node's whole subtree.
};

}  // namespace qeb
