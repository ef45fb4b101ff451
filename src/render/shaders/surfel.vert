#version 450
// Points as opaque discs.
#include "surfel.glsl"

void main() {
  expand_surfel(kOpaqueOverlap, 0.0);
}
