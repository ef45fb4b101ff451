#include "core/primitives/regions.h"

namespace qeb {
namespace {

constexpr int kMaxAbsorptionPasses = 8;

// A third of the cap is left for islands of residue. Every cylinder is kept on top of that.
std::vector<bool> choose_retained(const PrimWorkingSet& work, const IndexLists& members,
                                  std::span<const AcceptedCylinder* const> cylinder_of) {
  const uint64_t quota = work.component_cap() - work.component_cap() / 3;
  const auto order = largest_first(members.size(), [&](uint32_t i) { return members[i].size(); });
  std::vector<bool> retained(members.size());
  for (size_t rank = 0; rank < order.size(); ++rank) {
    const uint32_t i = order[rank];
    retained[i] = cylinder_of[i] || (rank < quota && members[i].size() >= work.settings.min_reps);
  }
  return retained;
}

// Representatives without a component take the commonest one around them, a ring per pass.
void absorb(const IndexLists& adjacency, std::vector<uint32_t>& rep_component) {
  for (int pass = 0; pass < kMaxAbsorptionPasses; ++pass) {
    auto next = parallel_map(rep_component.size(), [&](size_t rep) {
      if (rep_component[rep] != kNoIndex) return rep_component[rep];
      std::array<uint32_t, 26> around;
      size_t count = 0;
      for (const uint32_t other : adjacency[rep]) {
        if (rep_component[other] != kNoIndex) around[count++] = rep_component[other];
      }
      return count > 0 ? commonest({around.data(), count}) : kNoIndex;
    });
    if (next == rep_component) return;
    rep_component = std::move(next);
  }
}

// The largest islands of what is left get a component each, as far as the cap allows; the others share one.
void gather_residue(const PrimWorkingSet& work, TypedComponents& typed) {
  const auto is_left =
      parallel_map(work.reps.size(), [&](size_t rep) { return typed.rep_component[rep] == kNoIndex ? 0 : kNoIndex; });
  const IndexLists islands = connected_label_runs(work.adjacency, is_left).members();
  bool sharing = false;
  for (const uint32_t island : largest_first(islands.size(), [&](uint32_t i) { return islands[i].size(); })) {
    if (!sharing) {
      sharing = typed.components.size() >= work.component_cap() || islands[island].size() < work.settings.min_reps;
      typed.components.push_back({.kind = PrimKind::Residue});
    }
    for (const uint32_t rep : islands[island]) typed.rep_component[rep] = typed.components.size() - 1;
  }
}

void renumber_by_first_rep(TypedComponents& typed) {
  const std::vector<uint32_t> before = typed.rep_component;
  std::vector<PrimComponent> reordered(renumber_by_first_use(typed.rep_component, typed.components.size()));
  for (size_t rep = 0, next = 0; next < reordered.size(); ++rep) {
    if (typed.rep_component[rep] == next) reordered[next++] = typed.components[before[rep]];
  }
  typed.components = std::move(reordered);
}

}  // namespace

TypedComponents assemble_components(const PrimWorkingSet& work, std::vector<uint32_t> rep_root,
                                    std::span<const AcceptedCylinder> cylinders) {
  std::vector<const AcceptedCylinder*> cylinder_of_root(rep_root.size());
  for (const AcceptedCylinder& cylinder : cylinders) cylinder_of_root[cylinder.regions.front()] = &cylinder;

  std::vector<uint32_t> rep_piece = rep_root;
  const size_t piece_count = renumber_by_first_use(rep_piece, rep_piece.size());
  const IndexLists pieces = group_indices(rep_piece, piece_count);
  const auto cylinder_of =
      parallel_map(piece_count, [&](size_t i) { return cylinder_of_root[rep_root[pieces[i].front()]]; });
  const std::vector<bool> retained = choose_retained(work, pieces, cylinder_of);

  TypedComponents typed{.rep_component = std::vector(rep_piece.size(), kNoIndex)};
  for (size_t i = 0; i < piece_count; ++i) {
    if (!retained[i]) continue;
    for (const uint32_t rep : pieces[i]) typed.rep_component[rep] = typed.components.size();
    const AcceptedCylinder* cylinder = cylinder_of[i];
    typed.components.push_back(
        cylinder ? PrimComponent{.cylinder = cylinder->fit, .fit_rms = cylinder->residual, .kind = PrimKind::Cylinder}
                 : plane_or_cluster(work, pieces[i]));
  }
  absorb(work.adjacency, typed.rep_component);
  gather_residue(work, typed);
  renumber_by_first_rep(typed);
  return typed;
}

}  // namespace qeb
