#version 450
#include "sprite.glsl"

void main() {
  draw_sprite(gl_PointCoord * 2.0 - 1.0);
}
