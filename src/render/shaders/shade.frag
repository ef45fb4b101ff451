#version 450
// Lights the reconstructed surface and fills its holes from the push-pull pyramid.
#include "view.glsl"

layout(set = 1, binding = 0) uniform texture2D pyramid;
layout(set = 1, binding = 1) uniform sampler pyramid_sampler;
layout(set = 1, binding = 2) uniform texture2D filled_depth;
layout(set = 1, binding = 3) uniform texture2D filled_colour;
layout(location = 0) out vec4 target;

const int kShadingEffect = 1;
const int kInfillEffect = 2;

const int kCoarsestLevel = 6;
const int kOcclusionTaps = 8;
const float kTau = 6.2831853;
const vec3 kRimColour = vec3(0.45, 0.6, 0.95);

bool effect_on(int effect) {
  return (int(round(globals.effects)) & effect) != 0;
}

// Premultiplied colour and coverage.
vec4 pyramid_at(vec2 where, int level) {
  return textureLod(sampler2D(pyramid, pyramid_sampler), where, float(level));
}

bool covered_towards(vec2 direction) {
  for (int reach_px = 10; reach_px <= 40; reach_px += 10) {
    if (pyramid_at(uv + direction * float(reach_px) / globals.viewport, 2).a > 0.15) return true;
  }
  return false;
}

// The test of coverage keeps the sky between wires and branches from being webbed over.
bool is_hole() {
  if (pyramid_at(uv, 3).a <= 0.30) return false;
  return (covered_towards(vec2(-1.0, 0.0)) && covered_towards(vec2(1.0, 0.0))) ||
         (covered_towards(vec2(0.0, -1.0)) && covered_towards(vec2(0.0, 1.0)));
}

vec3 infill_colour() {
  for (int level = 0; level <= kCoarsestLevel; ++level) {
    vec4 texel = pyramid_at(uv, level);
    if (texel.a > 0.05) return texel.rgb / texel.a;
  }
  return vec3(0.0);
}

float depth_at(ivec2 pixel, float fallback) {
  float depth = texelFetch(filled_depth, clamp_to_target(pixel), 0).r;
  return is_surface(depth) ? depth : fallback;
}

// From the view positions of the eye-dome taps: right, left, down, up.
vec3 surface_normal(vec3 around[4]) {
  vec3 normal = cross(around[0] - around[1], around[2] - around[3]);
  normal = length(normal) > 1e-9 ? normalize(normal) : vec3(0.0, 0.0, 1.0);
  return normal.z < 0.0 ? -normal : normal;
}

// The share of ambient light that reaches the point, from taps on a ring turned at random per pixel.
float ambient_light(vec3 point, vec3 normal) {
  float reach_px = 0.03 * focal_px();
  float world_reach = reach_px * -point.z / focal_px();
  float random = fract(sin(dot(vec2(this_pixel()), vec2(12.9898, 78.233))) * 43758.5453);

  float occlusion = 0.0;
  for (int tap = 0; tap < kOcclusionTaps; ++tap) {
    float angle = (random + float(tap) / kOcclusionTaps) * kTau;
    float radius = reach_px * (0.35 + 0.65 * fract(random + float(tap) * 0.37));
    ivec2 offset = ivec2(vec2(cos(angle), sin(angle)) * radius);
    float depth = depth_at(this_pixel() + offset, kNoSurface);
    if (offset == ivec2(0) || !is_surface(depth)) continue;

    vec3 to_tap = view_position(this_pixel() + offset, depth) - point;
    occlusion += max(dot(normalize(to_tap), normal) - 0.02, 0.0) * world_reach / (world_reach + dot(to_tap, to_tap));
  }
  return clamp(1.0 - occlusion / kOcclusionTaps * 1.3, 0.0, 1.0);
}

vec3 lit_colour(vec3 base, float depth) {
  vec3 around[4];
  float eye_dome = 0.0;
  for (int tap = 0; tap < 4; ++tap) {
    ivec2 pixel = this_pixel() + kEyeDomeTaps[tap];
    float neighbour = depth_at(pixel, depth);
    around[tap] = view_position(pixel, neighbour);
    eye_dome += 0.25 * max(0.0, log2(depth) - log2(neighbour));
  }

  vec3 point = view_position(this_pixel(), depth);
  vec3 normal = surface_normal(around);
  float ambient = 1.0;
  vec3 rim = vec3(0.0);
  if (effect_on(kShadingEffect)) {
    ambient = ambient_light(point, normal);
    float grazing = 1.0 - max(dot(normal, normalize(-point)), 0.0);
    rim = grazing * grazing * grazing * 0.35 * ambient * kRimColour;
  }
  float key = max(dot(normal, normalize(vec3(0.35, 0.55, 0.85))), 0.0);
  return (base * (0.55 * ambient + 0.5 * key) + rim) * exp(-eye_dome * globals.edl);
}

void main() {
  vec3 colour = texelFetch(filled_colour, this_pixel(), 0).rgb;
  float depth = texelFetch(filled_depth, this_pixel(), 0).r;
  if (is_surface(depth)) {
    if (globals.edl > 0.0) colour = lit_colour(colour, depth);
  } else if (effect_on(kInfillEffect) && is_hole()) {
    colour = infill_colour();
  }
  target = vec4(colour, 1.0);
}
