#extension GL_EXT_samplerless_texture_functions : require

layout(location = 0) in vec2 uv;

// The reconstructed depth of a pixel without a surface.
const float kNoSurface = 1e30;

bool is_surface(float linear_depth) {
  return linear_depth < 1e29;
}

ivec2 this_pixel() {
  return ivec2(gl_FragCoord.xy);
}
