#version 450
layout(location = 0) flat in vec4 colour_and_opacity;
layout(location = 1) in vec2 deviations;
layout(location = 0) out vec4 premultiplied;

void main() {
  float power = -0.5 * dot(deviations, deviations);
  float alpha = colour_and_opacity.a * exp(power);
  if (power < -4.5 || alpha < 0.004) discard;
  premultiplied = vec4(colour_and_opacity.rgb * alpha, alpha);
}
