#version 450
// Normalised surface splatting (Botsch et al. 2005), first pass: the front surface, moved back by a radius, is the far
// end of the window in which surfels are blended.
#include "surfel.glsl"

void main() {
  expand_surfel(kGaussianOverlap, 1.0);
}
