#include "io/ooc/octree.h"

#include "io/reader.h"

namespace qeb {

OocOctree::OocOctree(OocRecords records, const OctreeCube& root, uint64_t capacity)
    : records_(records), capacity_(capacity) {
  LargeVector<OocRecord> unused_slots(capacity);
  add_subtree({0, records.size()}, root, {}, unused_slots);
}

OocOctree::Claims OocOctree::within(Claims claims, Range range) {
  return {std::ranges::lower_bound(claims, range.begin, {}, &Claim::record),
          std::ranges::lower_bound(claims, range.end, {}, &Claim::record)};
}

// The claims of a node's ancestors together with its own, in record order.
std::vector<OocOctree::Claim> OocOctree::add_claims(Claims inherited, Range range, std::span<OocRecord> slots) const {
  std::vector<Claim> claims;
  claims.reserve(inherited.size() + slots.size());
  auto next_inherited = inherited.begin();
  uint64_t record = range.begin;
  for (size_t taken = 0; taken < slots.size(); ++taken, ++record) {
    record = std::max(record, range.begin + range.size() * taken / capacity_);
    for (; next_inherited != inherited.end() && next_inherited->record <= record; ++next_inherited) {
      claims.push_back(*next_inherited);
      record += next_inherited->record == record;
    }
    if (record == range.end) break;
    claims.push_back({record, &slots[taken]});
  }
  claims.insert(claims.end(), next_inherited, inherited.end());
  return claims;
}

int32_t OocOctree::add_subtree(Range range, const OctreeCube& cube, Claims inherited,
                               std::span<OocRecord> unused_slots) {
  const auto index = static_cast<int32_t>(nodes_.size());
  const uint64_t first = nodes_.empty() ? 0 : nodes_.back().first + nodes_.back().count;
  ranges_.push_back(range);
  if (range.size() <= capacity_ || !cube.can_split()) {
    nodes_.push_back(cube.node(first, range.size() - inherited.size()));
    return index;
  }

  const auto claims = add_claims(inherited, range, unused_slots);
  nodes_.push_back(cube.node(first, claims.size() - inherited.size()));
  for (uint64_t begin = range.begin; begin < range.end;) {
    const auto octant_of_record = [&](const OocRecord& record) { return MortonCube::octant(record.key, cube.depth); };
    const int octant = octant_of_record(records_[begin]);
    const OocRecords rest = records_.subspan(begin, range.end - begin);
    const Range part{begin, begin + (std::ranges::upper_bound(rest, octant, {}, octant_of_record) - rest.begin())};
    const int32_t child = add_subtree(part, cube.child(octant), within(claims, part), unused_slots);
    nodes_[index].children[octant] = child;
    begin = part.end;
  }
  return index;
}

Status OocOctree::distribute(const Progress& progress, Sink sink) const {
  return distribute_subtree(0, {}, progress, sink);
}

Status OocOctree::distribute_subtree(size_t index, Claims inherited, const Progress& progress, Sink sink) const {
  const LodNode& node = nodes_[index];
  if (node.is_leaf()) return distribute_leaf(index, inherited, progress, sink);

  // The leaves fill these as they pass by, which spares the disk a seek for each.
  LargeVector<OocRecord> representatives(node.count);
  const auto claims = add_claims(inherited, ranges_[index], representatives);
  QEB_TRY(run_tasks(node.children.size(), progress, [&](size_t octant) {
    const int32_t child = node.children[octant];
    return child < 0 ? Status() : distribute_subtree(child, within(claims, ranges_[child]), progress, sink);
  }));
  return sink(node.first, representatives);
}

Status OocOctree::distribute_leaf(size_t index, Claims inherited, const Progress& progress, Sink sink) const {
  constexpr uint64_t kRecordsPerBatch = 1 << 14;
  const Range range = ranges_[index];
  uint64_t position = nodes_[index].first;
  auto claim = inherited.begin();
  std::vector<OocRecord> own;
  own.reserve(std::min(range.size(), kRecordsPerBatch));
  for (uint64_t begin = range.begin; begin < range.end; begin += kRecordsPerBatch) {
    QEB_TRY(progress.check_cancelled());
    own.clear();
    for (uint64_t record = begin; record < std::min(begin + kRecordsPerBatch, range.end); ++record) {
      if (claim != inherited.end() && claim->record == record) {
        *(claim++)->slot = records_[record];
      } else {
        own.push_back(records_[record]);
      }
    }
    QEB_TRY(sink(position, own));
    position += own.size();
  }
  return {};
}

}  // namespace qeb
