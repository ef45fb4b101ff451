#pragma once

#include "base/function_ref.h"
#include "base/progress.h"
#include "io/ooc/record.h"

namespace qeb {

// The octree over records sorted by key, which are never copied as a whole. An inner node takes its representatives at
// even steps of its range of records; where an ancestor has taken one already, it takes the next.
class OocOctree {
 public:
  // Is given records that belong at store position `first` and on, from several threads at once.
  using Sink = FunctionRef<Status(uint64_t first, OocRecords records)>;

  // Reads only the few keys that it searches. `records` must outlive the octree.
  OocOctree(OocRecords records, const OctreeCube& root, uint64_t capacity);

  std::span<const LodNode> nodes() const { return nodes_; }

  // Passes every record to `sink` once, reading the range of each leaf from front to back.
  Status distribute(const Progress& progress, Sink sink) const;

 private:
  struct Range {
    uint64_t begin;
    uint64_t end;

    uint64_t size() const { return end - begin; }
  };

  // A record that an inner node has taken, and the place where the node collects it.
  struct Claim {
    uint64_t record;
    OocRecord* slot;
  };
  using Claims = std::span<const Claim>;

  static Claims within(Claims claims, Range range);
  std::vector<Claim> add_claims(Claims inherited, Range range, std::span<OocRecord> slots) const;
  int32_t add_subtree(Range range, const OctreeCube& cube, Claims inherited, std::span<OocRecord> unused_slots);
  Status distribute_subtree(size_t index, Claims inherited, const Progress& progress, Sink sink) const;
  Status distribute_leaf(size_t index, Claims inherited, const Progress& progress, Sink sink) const;

  OocRecords records_;
  uint64_t capacity_;
  std::vector<LodNode> nodes_;
  std::vector<Range> ranges_;  // Of each node's whole subtree.
};

}  // namespace qeb
