#version 450
// 3D Gaussians as screen-space ellipses (EWA splatting, Zwicker et al. 2002), six vertices each, in the sorted order.
#include "geometry.glsl"

struct Splat {
  vec3 centre;
  float opacity;
  vec3 xx_xy_xz;
  vec3 yy_yz_zz;
  vec3 colour;
};

layout(set = 0, binding = 0) uniform SplatUniforms {
  mat4 view;  // data space to camera space
  mat4 proj;
  vec2 viewport;
  float slab_half;
  vec4 clip_slab;
};
layout(set = 0, binding = 1) readonly buffer Splats { Splat splats[]; };
layout(set = 0, binding = 2) readonly buffer Order { uint back_to_front[]; };

layout(location = 0) flat out vec4 colour_and_opacity;
layout(location = 1) out vec2 deviations;

const float kNearestDepth = 0.01;
const float kLowPassVariancePx = 0.3;
const float kExtentDeviations = 3.0;
const float kMaxRadiusOfViewport = 0.18;

// The covariance on screen as (xx, xy, yy) in pixels squared, through the projection's derivative at the splat's
// centre, given in camera space. In perspective a step towards the eye also moves a point off the axis of view outwards.
vec3 screen_covariance(Splat splat, vec3 centre) {
  mat3 covariance = mat3(splat.xx_xy_xz,
                         splat.xx_xy_xz.y, splat.yy_yz_zz.xy,
                         splat.xx_xy_xz.z, splat.yy_yz_zz.yz);
  bool orthographic = proj[3][3] > 0.5;
  float depth = -centre.z;
  vec2 focal = 0.5 * viewport * vec2(proj[0][0], proj[1][1]) / (orthographic ? 1.0 : depth);
  vec2 outwards = orthographic ? vec2(0.0) : centre.xy / depth;
  vec3 towards_eye = vec3(view[0].z, view[1].z, view[2].z);
  vec3 right = focal.x * (vec3(view[0].x, view[1].x, view[2].x) + outwards.x * towards_eye);
  vec3 up = focal.y * (vec3(view[0].y, view[1].y, view[2].y) + outwards.y * towards_eye);
  return vec3(dot(right, covariance * right), dot(right, covariance * up), dot(up, covariance * up));
}

float area_term(vec3 covariance) {
  return covariance.x * covariance.z - covariance.y * covariance.y;
}

// The ellipse's major and minor half axes in pixels, as columns.
mat2 ellipse_axes(vec3 covariance) {
  float mean = 0.5 * (covariance.x + covariance.z);
  float spread = sqrt(max(mean * mean - area_term(covariance), 0.0));
  vec2 variances = vec2(mean + spread, mean - spread);
  vec2 radii = min(kExtentDeviations * sqrt(max(variances, 1e-6)), kMaxRadiusOfViewport * min(viewport.x, viewport.y));

  // Of the eigenvector's two forms, the one that does not cancel when the ellipse is nearly upright or lying down.
  vec2 major = covariance.x >= covariance.z ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
  if (abs(covariance.y) > 1e-6) {
    major = normalize(covariance.x >= covariance.z ? vec2(variances.x - covariance.z, covariance.y)
                                                   : vec2(covariance.y, variances.x - covariance.x));
  }
  return mat2(major * radii.x, vec2(-major.y, major.x) * radii.y);
}

void main() {
  Splat splat = splats[back_to_front[uint(gl_VertexIndex) / 6u]];
  vec2 corner = sprite_corner(int(uint(gl_VertexIndex) % 6u));
  deviations = corner * kExtentDeviations;
  colour_and_opacity = vec4(splat.colour, splat.opacity);

  vec4 centre = view * vec4(splat.centre, 1.0);
  if (centre.z >= -kNearestDepth || outside_slab(splat.centre, clip_slab, slab_half)) {
    gl_Position = kCulled;
    return;
  }

  // The low-pass filter widens small splats; they are dimmed in proportion, so that they do not seem to grow.
  vec3 exact = screen_covariance(splat, centre.xyz);
  vec3 filtered = exact + vec3(kLowPassVariancePx, 0.0, kLowPassVariancePx);
  colour_and_opacity.a *= sqrt(max(area_term(exact), 0.0) / max(area_term(filtered), 1e-9));

  vec4 clip = proj * centre;
  clip.xy += ellipse_axes(filtered) * corner / viewport * 2.0 * clip.w;
  gl_Position = clip;
}
