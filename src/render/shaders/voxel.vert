#version 450
// Voxels as solid cubes of 36 vertices each, shaded per face.
#include "globals.glsl"

struct Voxel {
  vec3 centre;
  float half_size;
  vec3 colour;
};

layout(set = 1, binding = 0) readonly buffer Voxels { Voxel voxels[]; };

layout(location = 0) flat out vec3 colour;

const vec3 kCorners[36] = vec3[](
  vec3(-1, -1, -1), vec3( 1, -1, -1), vec3( 1,  1, -1), vec3(-1, -1, -1), vec3( 1,  1, -1), vec3(-1,  1, -1),
  vec3(-1, -1,  1), vec3( 1,  1,  1), vec3( 1, -1,  1), vec3(-1, -1,  1), vec3(-1,  1,  1), vec3( 1,  1,  1),
  vec3(-1, -1, -1), vec3( 1, -1,  1), vec3( 1, -1, -1), vec3(-1, -1, -1), vec3(-1, -1,  1), vec3( 1, -1,  1),
  vec3(-1,  1, -1), vec3( 1,  1, -1), vec3( 1,  1,  1), vec3(-1,  1, -1), vec3( 1,  1,  1), vec3(-1,  1,  1),
  vec3(-1, -1, -1), vec3(-1,  1, -1), vec3(-1,  1,  1), vec3(-1, -1, -1), vec3(-1,  1,  1), vec3(-1, -1,  1),
  vec3( 1, -1, -1), vec3( 1,  1,  1), vec3( 1,  1, -1), vec3( 1, -1, -1), vec3( 1, -1,  1), vec3( 1,  1,  1));

const vec3 kFaceNormals[6] =
    vec3[](vec3(0, 0, -1), vec3(0, 0, 1), vec3(0, -1, 0), vec3(0, 1, 0), vec3(-1, 0, 0), vec3(1, 0, 0));

// The top is brightest, the sides differ from each other, the bottom is dark.
float face_shade(vec3 normal) {
  float face = 0.62 + 0.30 * normal.z + 0.06 * abs(normal.x) + 0.12 * abs(normal.y);
  float diffuse = max(dot(normal, normalize(vec3(0.4, 0.5, 0.85))), 0.0);
  return clamp(face + 0.45 * diffuse, 0.0, 1.35);
}

void main() {
  Voxel voxel = voxels[uint(gl_VertexIndex) / 36u];
  uint corner = uint(gl_VertexIndex) % 36u;
  colour = voxel.colour * face_shade(kFaceNormals[corner / 6u]);
  gl_Position = globals.view_proj * vec4(voxel.centre + kCorners[corner] * voxel.half_size, 1.0);
}
