#include "io/ooc/octree.h"

#include <numeric>

#include "io/reader.h"

namespace qeb {
namespace {

// Records that one task places; a large leaf is spread over several.
constexpr uint64_t kTaskRecords = 1 << 14;

// Records that one node has taken, in order, and the store position of the first.
struct TakenPart {
  std::span<const uint64_t> records;
  uint64_t first;
};

}  // namespace

// The records that some nodes have taken within a range, in record order, with their store positions and the index
// of the node among those given.
class OocOctree::TakenWithin {
 public:
  TakenWithin(std::span<const TakenPart> parts, Range range) {
    for (size_t node = 0; node < parts.size(); ++node) {
      const auto records = parts[node].records;
      const auto begin = std::ranges::lower_bound(records, range.begin);
      const auto end = std::ranges::lower_bound(records, range.end);
      if (begin == end) continue;
      heads_.push_back({&*begin, &*begin + (end - begin), parts[node].first + (begin - records.begin()), node});
      count_ += end - begin;
    }
    std::ranges::sort(heads_, {}, [](const Head& head) { return *head.next; });
  }

  static std::vector<TakenPart> parts_of(const Path& path) {
    std::vector<TakenPart> parts;
    for (const Taken& node : path) parts.push_back({node.records, node.first});
    return parts;
  }

  uint64_t count() const { return count_; }
  bool done() const { return heads_.empty(); }
  uint64_t record() const { return *heads_[0].next; }
  uint64_t position() const { return heads_[0].position; }
  size_t node() const { return heads_[0].node; }

  // The heads stay sorted; a path is as long as the tree is deep, so a sorted list beats a heap.
  void next() {
    ++heads_[0].position;
    if (++heads_[0].next == heads_[0].end) {
      heads_.erase(heads_.begin());
      return;
    }
    for (size_t i = 0; i + 1 < heads_.size() && *heads_[i].next > *heads_[i + 1].next; ++i) {
      std::swap(heads_[i], heads_[i + 1]);
    }
  }

 private:
  struct Head {
    const uint64_t* next;
    const uint64_t* end;
    uint64_t position;
    size_t node;
  };

  std::vector<Head> heads_;
  uint64_t count_ = 0;
};

// Leaves whose records are placed together, each task reading a stretch of one from front to back. It keeps what the
// leaves' ancestors have taken within them, so that the walk can go on while they are placed.
class OocOctree::Batch {
 public:
  Batch(OocRecords records, uint64_t capacity) : records_(records), capacity_(std::max<uint64_t>(capacity, 1)) {}

  bool full() const { return records_in_batch_ >= capacity_; }
  bool empty() const { return tasks_.empty(); }

  // `first` is the store position of the leaf's own first record; `path` holds its ancestors.
  void add_leaf(Range range, uint64_t first, const Path& path) {
    const size_t parts_begin = parts_.size();
    for (const Taken& node : path) {
      const auto begin = std::ranges::lower_bound(node.records, range.begin);
      const auto end = std::ranges::lower_bound(node.records, range.end);
      parts_.push_back({taken_.size(), static_cast<size_t>(end - begin), node.first + (begin - node.records.begin())});
      taken_.insert(taken_.end(), begin, end);
    }
    for (uint64_t begin = range.begin; begin < range.end; begin += kTaskRecords) {
      Task task{{begin, std::min(begin + kTaskRecords, range.end)}, first, parts_begin, parts_.size()};
      first += task.records.size() - TakenWithin(parts_of(task), task.records).count();
      tasks_.push_back(task);
    }
    records_in_batch_ += range.size();
  }

  Status place(Progress& progress, Sink sink) const {
    return run_tasks(tasks_.size(), progress, [&](size_t i) -> Status {
      QEB_TRY(place_records(tasks_[i], sink));
      progress.add(tasks_[i].records.size());
      return {};
    });
  }

  void clear() {
    tasks_.clear();
    parts_.clear();
    taken_.clear();
    records_in_batch_ = 0;
  }

 private:
  struct Part {
    size_t offset;  // In `taken_`.
    size_t count;
    uint64_t first;
  };

  struct Task {
    Range records;
    uint64_t first;  // Of the records that no ancestor takes.
    size_t parts_begin;
    size_t parts_end;
  };

  std::vector<TakenPart> parts_of(const Task& task) const {
    std::vector<TakenPart> parts;
    for (size_t i = task.parts_begin; i < task.parts_end; ++i) {
      parts.push_back({std::span(taken_).subspan(parts_[i].offset, parts_[i].count), parts_[i].first});
    }
    return parts;
  }

  // What each ancestor takes from a stretch has consecutive store positions, so it goes to the sink in one piece.
  Status place_records(const Task& task, Sink sink) const {
    const auto parts = parts_of(task);
    // `placed` holds the records that no ancestor takes, then those of each ancestor in turn.
    std::vector<uint64_t> counts(parts.size() + 1);
    std::vector<uint64_t> positions(parts.size());
    counts[0] = task.records.size();
    for (size_t node = 0; node < parts.size(); ++node) {
      const auto records = parts[node].records;
      const auto begin = std::ranges::lower_bound(records, task.records.begin);
      positions[node] = parts[node].first + (begin - records.begin());
      counts[node + 1] = std::ranges::lower_bound(records, task.records.end) - begin;
      counts[0] -= counts[node + 1];
    }
    std::vector<uint64_t> starts(counts.size());
    std::exclusive_scan(counts.begin(), counts.end(), starts.begin(), uint64_t{0});

    LargeVector<OocRecord> placed(task.records.size());
    std::vector<uint64_t> next = starts;
    TakenWithin taken(parts, task.records);
    for (uint64_t record = task.records.begin; record < task.records.end; ++record) {
      const bool is_taken = !taken.done() && taken.record() == record;
      placed[next[is_taken ? taken.node() + 1 : 0]++] = records_[record];
      if (is_taken) taken.next();
    }
    const auto piece = [&](size_t i) { return std::span(placed).subspan(starts[i], counts[i]); };
    QEB_TRY(sink(task.first, piece(0)));
    for (size_t node = 0; node < parts.size(); ++node) {
      if (counts[node + 1] > 0) QEB_TRY(sink(positions[node], piece(node + 1)));
    }
    return {};
  }

  OocRecords records_;
  uint64_t capacity_;
  std::vector<Task> tasks_;
  std::vector<Part> parts_;
  LargeVector<uint64_t> taken_;
  uint64_t records_in_batch_ = 0;
};

// Walks the tree depth first, children in octant order, which is the order of their records. It holds only what the
// nodes on its path have taken, and what their children will take.
class OocOctree::LeafWalker {
 public:
  explicit LeafWalker(const OocOctree& tree) : tree_(tree) {
    const bool inner = !tree.nodes_[0].is_leaf();
    stack_.push_back({0, -1, inner ? tree.take_representatives({}, tree.ranges_[0]) : std::vector<uint64_t>()});
  }

  // Adds leaves to `batch` until it is full or every leaf is in one.
  void fill(Batch& batch) {
    while (!stack_.empty() && !batch.full()) {
      Frame& frame = stack_.back();
      const LodNode& node = tree_.nodes_[frame.node];
      if (node.is_leaf()) {
        batch.add_leaf(tree_.ranges_[frame.node], node.first, path_);
        stack_.pop_back();
        continue;
      }
      if (frame.next_octant < 0) enter(frame);
      while (frame.next_octant < 8 && node.children[frame.next_octant] < 0) ++frame.next_octant;
      if (frame.next_octant == 8) {
        path_.pop_back();
        stack_.pop_back();
        continue;
      }
      const int octant = frame.next_octant++;
      Frame child{static_cast<size_t>(node.children[octant]), -1, std::move(frame.children_taken[octant])};
      stack_.push_back(std::move(child));
    }
  }

 private:
  struct Frame {
    size_t node;
    int next_octant;  // Below 0 until the node is on the path.
    std::vector<uint64_t> taken;
    std::array<std::vector<uint64_t>, 8> children_taken = {};
  };

  // What the children take depends only on their ancestors, so they are found side by side.
  void enter(Frame& frame) {
    const LodNode& node = tree_.nodes_[frame.node];
    path_.push_back({std::move(frame.taken), node.first});
    parallel_for(
        node.children.size(),
        [&](size_t octant) {
          const int32_t child = node.children[octant];
          if (child >= 0 && !tree_.nodes_[child].is_leaf()) {
            frame.children_taken[octant] = tree_.take_representatives(path_, tree_.ranges_[child]);
          }
        },
        1);
    frame.next_octant = 0;
  }

  const OocOctree& tree_;
  std::vector<Frame> stack_;
  Path path_;
};

OocOctree::OocOctree(OocRecords records, const OctreeCube& root, uint64_t capacity)
    : records_(records), capacity_(capacity) {
  Path path;
  const Range all{0, records.size()};
  add_subtree(all, root, path, is_inner(all, root) ? take_representatives(path, all) : std::vector<uint64_t>());
}

bool OocOctree::is_inner(Range range, const OctreeCube& cube) const {
  return range.size() > capacity_ && cube.can_split();
}

std::vector<uint64_t> OocOctree::take_representatives(const Path& path, Range range) const {
  std::vector<uint64_t> taken;
  taken.reserve(std::min(capacity_, range.size()));
  const auto parts = TakenWithin::parts_of(path);
  TakenWithin inherited(parts, range);
  // The k-th representative is due at range.begin + ⌊size × k / capacity⌋, kept as a quotient and a remainder.
  const uint64_t step = range.size() / capacity_;
  const uint64_t step_remainder = range.size() % capacity_;
  uint64_t due = range.begin;
  uint64_t remainder = 0;
  uint64_t record = range.begin;
  for (uint64_t count = 0; count < capacity_; ++count, ++record) {
    record = std::max(record, due);
    for (; !inherited.done() && inherited.record() <= record; inherited.next()) record += inherited.record() == record;
    if (record == range.end) break;
    taken.push_back(record);
    due += step;
    remainder += step_remainder;
    if (remainder >= capacity_) {
      ++due;
      remainder -= capacity_;
    }
  }
  return taken;
}

int32_t OocOctree::add_subtree(Range range, const OctreeCube& cube, Path& path, std::vector<uint64_t> taken) {
  const auto index = static_cast<int32_t>(nodes_.size());
  const uint64_t first = nodes_.empty() ? 0 : nodes_.back().first + nodes_.back().count;
  ranges_.push_back(range);
  if (!is_inner(range, cube)) {
    const auto parts = TakenWithin::parts_of(path);
    nodes_.push_back(cube.node(first, range.size() - TakenWithin(parts, range).count()));
    return index;
  }

  path.push_back({std::move(taken), first});
  nodes_.push_back(cube.node(first, path.back().records.size()));
  std::array<Range, 8> parts{};
  for (uint64_t begin = range.begin; begin < range.end;) {
    const auto octant_of_record = [&](const OocRecord& record) { return MortonCube::octant(record.key, cube.depth); };
    const int octant = octant_of_record(records_[begin]);
    const OocRecords rest = records_.subspan(begin, range.end - begin);
    parts[octant] = {begin, begin + (std::ranges::upper_bound(rest, octant, {}, octant_of_record) - rest.begin())};
    begin = parts[octant].end;
  }
  // What the children take depends only on their ancestors, so they are found side by side.
  auto children_taken = parallel_map(
      parts.size(),
      [&](size_t octant) {
        const bool inner = is_inner(parts[octant], cube.child(static_cast<int>(octant)));
        return inner ? take_representatives(path, parts[octant]) : std::vector<uint64_t>();
      },
      1);
  for (size_t octant = 0; octant < parts.size(); ++octant) {
    if (parts[octant].size() == 0) continue;
    const OctreeCube child = cube.child(static_cast<int>(octant));
    nodes_[index].children[octant] = add_subtree(parts[octant], child, path, std::move(children_taken[octant]));
  }
  path.pop_back();
  return index;
}

Status OocOctree::distribute(Progress& progress, uint64_t batch_records, Sink sink) const {
  LeafWalker walker(*this);
  Batch current(records_, batch_records);
  Batch next(records_, batch_records);
  walker.fill(current);
  while (!current.empty()) {
    Status placed;
    parallel_invoke([&] { placed = current.place(progress, sink); }, [&] { walker.fill(next); });
    QEB_TRY(std::move(placed));
    std::swap(current, next);
    next.clear();
  }
  return {};
}

}  // namespace qeb
