#version 450
// An equirectangular photograph around the eye, blended over the whole view.
#include "view.glsl"

layout(set = 1, binding = 0) uniform texture2D photograph;
layout(set = 1, binding = 1) uniform sampler photograph_sampler;
layout(set = 1, binding = 2) uniform Pano {
  mat4 world_to_pano;
  float opacity;
  float longitude_offset;
  float flip_vertical;
  float mirror;
};
layout(location = 0) out vec4 target;

const float kPi = 3.14159265359;

void main() {
  vec3 direction = normalize(mat3(world_to_pano) * normalize(unproject(1.0) - globals.world_eye));
  float longitude = atan(direction.y, direction.x) + longitude_offset;
  float latitude = asin(clamp(direction.z, -1.0, 1.0));

  vec2 where = vec2(longitude / (2.0 * kPi) + 0.5, 0.5 - latitude / kPi);
  if (flip_vertical > 0.5) where.y = 1.0 - where.y;
  if (mirror > 0.5) where.x = 1.0 - where.x;
  where.x = fract(where.x);
  target = vec4(textureLod(sampler2D(photograph, photograph_sampler), where, 0.0).rgb, opacity);
}
