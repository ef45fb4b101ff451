layout(location = 0) flat in vec4 colour_and_half_size;
layout(location = 0) out vec4 target;

// Sprites of about a pixel stay square, so that they never lose their one sample and flicker.
void draw_sprite(vec2 corner) {
  if (colour_and_half_size.w > 1.0 && dot(corner, corner) > 1.0) discard;
  target = vec4(colour_and_half_size.rgb, 1.0);
}
