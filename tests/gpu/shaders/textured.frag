#version 450

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform sampler picture_sampler;
layout(location = 0) in vec4 colour;
layout(location = 1) in vec2 uv;
layout(location = 0) out vec4 target;

void main() {
  target = colour * texture(sampler2D(picture, picture_sampler), uv);
}
