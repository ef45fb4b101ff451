#version 450
#include "sprite.glsl"

layout(location = 1) in vec2 corner;

void main() {
  draw_sprite(corner);
}
