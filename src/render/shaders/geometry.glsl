// A clip position outside the view volume.
const vec4 kCulled = vec4(0.0, 0.0, -2.0, 1.0);

// Corner `index` of the two triangles that make a square from -1 to 1.
vec2 sprite_corner(int index) {
  return vec2(index == 1 || index >= 4 ? 1.0 : -1.0, index == 2 || index == 3 || index == 5 ? 1.0 : -1.0);
}

// A half thickness of 0 switches the section slab off.
bool outside_slab(vec3 position, vec4 plane, float half_thickness) {
  return half_thickness > 0.0 && abs(dot(plane.xyz, position) - plane.w) > half_thickness;
}
