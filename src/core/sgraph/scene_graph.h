#pragma once

// An indoor scan as a structure: objects and their relations, storeys, and the spaces of each storey with the
// openings between them. Positions are the cloud's own; levels are measured along the frame's up axis.

#include <string>
#include <vector>

#include "base/math.h"

namespace qeb {

// `axis_a` lies along the dominant walls.
struct GraphFrame {
  Vec3 axis_a{1, 0, 0};
  Vec3 axis_b{0, 1, 0};
  Vec3 up{0, 0, 1};
  float floor = 0;
  float ceiling = 1;
  float storey = 1;    // From floor to ceiling.
  float span = 1;      // The diagonal in plan,
  float diagonal = 1;  // and in space.
  float cell = 0;      // Of the plan raster; 0 without one.

  Vec2 plan(Vec3 position) const { return {glm::dot(position, axis_a), glm::dot(position, axis_b)}; }
  float level(Vec3 position) const { return glm::dot(position, up); }
  Vec3 position(Vec2 plan, float level) const { return plan.x * axis_a + plan.y * axis_b + level * up; }
};

// One super of the decomposition. The shape measures are those of `SegmentFeatures`.
struct GraphObject {
  static constexpr int32_t kNoSpace = -1;

  uint32_t id = 0;  // Its position in the list.
  uint64_t points = 0;
  Vec3 bbox_min{};
  Vec3 bbox_max{};
  Vec3 centroid{};
  Vec3 extent_m{};  // Largest first.
  Vec3 normal{};
  float planarity = 0;
  float linearity = 0;
  float flatness = 0;
  float horizontality = 0;
  float above_floor_m = 0;
  int32_t space = kNoSpace;         // The id of the space that it lies in.
  std::optional<uint8_t> class_id;  // Of most of its points.
};

enum class RelationKind : uint8_t { Touches, Supports, Covers, Coplanar, Parallel, Near };

inline constexpr std::string_view kRelationNames[] = {"touches", "supports", "covers", "coplanar", "parallel", "near"};

inline std::string_view relation_name(RelationKind kind) { return at(kRelationNames, std::to_underlying(kind)); }

// Reads as "source supports target".
struct Relation {
  uint32_t source;
  uint32_t target;
  float weight;  // The area of overlap; for Near, the distance.
  RelationKind kind;
};

enum class SpaceKind : uint8_t { Room, Open };

constexpr std::string_view space_kind_name(SpaceKind kind) { return kind == SpaceKind::Room ? "room" : "open"; }

struct Space {
  std::vector<std::vector<Vec3>> outline;  // At floor level: the outer ring, counter-clockwise, then the holes.
  std::vector<uint32_t> members;           // Objects.
  std::string name;
  uint32_t id = 0;  // Its position in the list, unless the spaces were restored.
  uint32_t storey = 0;
  Vec3 centroid{};
  float floor = 0;
  float ceiling = 0;
  float area = 0;
  float perimeter = 0;  // Of the outer ring.
  float height = 0;
  float volume = 0;
  float inradius = 0;  // The greatest distance from a wall.
  float bounded = 0;   // The share of its boundary that lies against walls.
  float roofed = 0;    // The share of its area under a ceiling.
  SpaceKind kind = SpaceKind::Room;
};

// An opening between two spaces of one storey.
struct SpaceLink {
  uint32_t a;  // Space ids.
  uint32_t b;
  float width;
  Vec3 at;
};

struct Storey {
  float floor;
  float ceiling;

  bool operator==(const Storey&) const = default;
};

struct SceneGraph {
  std::vector<GraphObject> objects;
  std::vector<Relation> relations;
  std::vector<Space> spaces;
  std::vector<SpaceLink> links;
  std::vector<Storey> storeys;  // From the lowest.
  GraphFrame frame;
  uint64_t class_count = 0;
};

// Puts every object into the smallest space whose outer ring holds its centroid, or into none.
void assign_objects_to_spaces(SceneGraph& graph);

// Replaces the built spaces by saved ones and assigns the objects anew. Without `storeys` the built ones stay.
void restore_spaces(SceneGraph& graph, std::vector<Space> spaces, std::vector<SpaceLink> links,
                    std::vector<Storey> storeys);

struct SpaceNeighbour {
  uint32_t id;
  float width;  // Of the opening.
};

// The spaces that the openings of a space lead to.
std::vector<SpaceNeighbour> graph_neighbours(const SceneGraph& graph, uint32_t space_id);

// The outer ring of a space in plan; empty unless it has three vertices.
std::vector<Vec2> outer_ring_in_plan(const Space& space, const GraphFrame& frame);

}  // namespace qeb
