#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace qeb {

// A disjoint-set forest over the ids 0..n. The root of a set is its smallest id, whatever the order of the unions.
struct UnionFind {
  std::vector<uint32_t> parent;
  std::vector<uint64_t> size;  // The summed weight of a set, valid at its root.

  UnionFind(size_t count, uint64_t weight) : parent(count), size(count, weight) {
    std::iota(parent.begin(), parent.end(), 0u);
  }

  uint32_t find_root(uint32_t id) {
    while (parent[id] != id) id = parent[id] = parent[parent[id]];
    return id;
  }

  // False if the two were in one set already.
  bool union_sets(uint32_t a, uint32_t b) {
    const auto [root, merged] = std::minmax({find_root(a), find_root(b)});
    if (root == merged) return false;
    parent[merged] = root;
    size[root] += size[merged];
    return true;
  }
};

// Every set weighs 0; the caller adds its own weights.
inline UnionFind union_find_new(size_t count) { return {count, 0}; }

// Every set weighs 1, so that `size` counts elements.
inline UnionFind union_find_new_sized(size_t count) { return {count, 1}; }

}  // namespace qeb
