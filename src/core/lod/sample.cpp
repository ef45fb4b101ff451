#include "core/lod/sample.h"

namespace qeb {
namespace {

// A max-heap by radius. All nodes of a level tie, so the heap's mechanics decide which of them a budget admits; it is
// written out here because the standard library does not promise any particular order.
class NodeHeap {
 public:
  bool empty() const { return nodes_.empty(); }

  void push(const LodNode& node) {
    nodes_.push_back(&node);
    lift(nodes_.size() - 1);
  }

  const LodNode& pop() {
    const LodNode& top = *nodes_.front();
    nodes_.front() = nodes_.back();
    nodes_.pop_back();
    size_t hole = 0;
    for (size_t child = 1; child < nodes_.size(); child = 2 * hole + 1) {
      child += child + 1 < nodes_.size() && !is_smaller(child + 1, child);
      std::swap(nodes_[hole], nodes_[child]);
      hole = child;
    }
    lift(hole);
    return top;
  }

 private:
  bool is_smaller(size_t a, size_t b) const { return total_less(nodes_[a]->radius, nodes_[b]->radius); }

  void lift(size_t slot) {
    for (; slot > 0 && is_smaller((slot - 1) / 2, slot); slot = (slot - 1) / 2) {
      std::swap(nodes_[(slot - 1) / 2], nodes_[slot]);
    }
  }

  std::vector<const LodNode*> nodes_;
};

}  // namespace

std::vector<LodNode> sample_nodes(const PointStore& store, uint64_t budget) {
  std::vector<LodNode> taken;
  NodeHeap candidates;
  if (!store.nodes.empty()) candidates.push(store.nodes.front());
  while (!candidates.empty()) {
    const LodNode& node = candidates.pop();
    if (node.count > budget) break;
    budget -= node.count;
    taken.push_back(node);
    for (const int32_t child : node.children) {
      if (child >= 0) candidates.push(store.nodes[child]);
    }
  }
  return taken;
}

PointCloud sample_store_by_lod(const PointStore& store, uint64_t budget) {
  const auto nodes = sample_nodes(store, budget);
  PointCloud sample;
  sample.set_extent(store);
  sample.has_colours = store.has_colours;
  sample.points = gather_nodes<LargeVector<PackedPoint>>(nodes, store.points.slice());
  for (const AttributeColumn& column : store.attributes) {
    sample.attributes.push_back({column.name, gather_nodes<LargeVector<float>>(nodes, column.values.slice())});
  }
  return sample;
}

}  // namespace qeb
