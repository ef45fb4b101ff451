#version 450
// Triangles lit from both sides by a headlight and a key light.
#include "geometry.glsl"
#include "globals.glsl"

layout(set = 1, binding = 0) uniform texture2D base_tex;
layout(set = 1, binding = 1) uniform sampler base_samp;

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 colour;
layout(location = 3) in vec2 uv;
layout(location = 0) out vec4 target;

const int kAlbedoMode = 1;
const int kNormalsMode = 2;
const int kFlatMode = 3;

const vec3 kFlatAlbedo = vec3(0.80, 0.80, 0.82);

void main() {
  if (outside_slab(position, globals.clip_slab, globals.slab_half)) discard;

  vec3 unit_normal = dot(normal, normal) >= 1e-6 ? normalize(normal) : vec3(0.0, 0.0, 1.0);
  float facing = abs(dot(unit_normal, normalize(globals.eye - position)));
  int mode = int(round(globals.mesh_mode));
  if (mode == kNormalsMode) {
    target = vec4((unit_normal * 0.5 + 0.5) * (0.45 + 0.55 * facing), 1.0);
    return;
  }

  vec3 albedo = mode == kFlatMode ? kFlatAlbedo : colour * textureLod(sampler2D(base_tex, base_samp), uv, 0.0).rgb;
  float key = abs(dot(unit_normal, normalize(vec3(0.35, 0.55, 0.85))));
  float light = mode == kAlbedoMode ? 1.0 : 0.25 + 0.40 * key + 0.40 * facing;
  target = vec4(albedo * light, 1.0);
}
