#include "packed_point.glsl"

layout(location = 2) in uint octahedral_normal;

layout(location = 0) flat out vec3 colour;
layout(location = 1) out vec2 corner;

// A coarse surfel seen up close would cover the finer ones drawn over it with rings.
const float kMaxSurfelRadiusPx = 14.0;

// Gaussian surfels fade towards their rim and so overlap more than opaque ones.
const float kOpaqueOverlap = 1.4;
const float kGaussianOverlap = 1.7;

vec3 surfel_normal() {
  vec2 folded = unpackUnorm2x16(octahedral_normal) * 2.0 - 1.0;
  vec3 normal = vec3(folded, 1.0 - abs(folded.x) - abs(folded.y));
  if (normal.z < 0.0) {
    normal.xy = (1.0 - abs(folded.yx)) * mix(vec2(-1.0), vec2(1.0), greaterThanEqual(folded, vec2(0.0)));
  }
  return normalize(normal);
}

// Spreads the point to a square in its tangent plane, moved away from the eye by `push_back` radii.
void expand_surfel(float overlap, float push_back) {
  corner = sprite_corner(gl_VertexIndex);
  if (point_is_cut_away()) {
    colour = vec3(0.0);
    gl_Position = kCulled;
    return;
  }

  colour = point_colour();

  float radius = point_world_radius() * globals.point_size * overlap;
  float projected = radius * globals.proj_factor / point_distance();
  if (projected > kMaxSurfelRadiusPx) radius *= kMaxSurfelRadiusPx / projected;

  vec3 normal = surfel_normal();
  vec3 tangent = cross(normal, vec3(0.0, 0.0, 1.0));
  if (dot(tangent, tangent) < 1e-8) tangent = cross(normal, vec3(0.0, 1.0, 0.0));
  tangent = normalize(tangent);
  vec3 bitangent = normalize(cross(normal, tangent));

  vec3 away = (position - globals.eye) / point_distance();
  vec3 vertex = position + (corner.x * tangent + corner.y * bitangent + away * push_back) * radius;
  gl_Position = globals.view_proj * vec4(vertex, 1.0);
}
