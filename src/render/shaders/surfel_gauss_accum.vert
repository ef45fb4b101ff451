#version 450
// Normalised surface splatting, second pass: the surfels within the window, at their true depth.
#include "surfel.glsl"

void main() {
  expand_surfel(kGaussianOverlap, 0.0);
}
