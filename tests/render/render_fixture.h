#pragma once

#include <gmock/gmock.h>

#include <thread>

#include "core/data/mesh_data.h"
#include "core/data/splat_set.h"
#include "core/lod/point_sizes.h"
#include "render/renderer.h"
#include "support/gpu.h"

namespace qeb::test {

inline constexpr Rgb8 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255}, kGrey{128};

inline Rgb8 pixel(const RenderedImage& image, IVec2 where) {
  const size_t offset = 4 * (where.y * size_t{image.width} + where.x);
  return {image.rgba.at(offset), image.rgba.at(offset + 1), image.rgba.at(offset + 2)};
}

inline int brightness(Rgb8 colour) { return colour.r + colour.g + colour.b; }

// Within the range of the vignette.
inline bool is_background(Rgb8 colour) {
  return colour.r >= 6 && colour.r <= 19 && colour.b > colour.r && colour.b <= 27;
}

inline size_t differing_pixels(const RenderedImage& a, const RenderedImage& b) {
  if (a.empty() || a.width != b.width || a.height != b.height) return SIZE_MAX;
  size_t count = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) count += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0;
  return count;
}

inline PackedPoint dot(Vec3 position, Rgb8 colour, float radius = 0.3f) {
  return {position, pack_color(colour, size_level_of(radius))};
}

// The points as they are, in one node that is always in view.
inline PointStore store_of(const std::vector<PackedPoint>& points) {
  PointStore store;
  store.points = LargeVector<PackedPoint>(points.begin(), points.end());
  store.point_count = points.size();
  store.nodes = {{Vec3(0), 1000, 0, static_cast<uint32_t>(points.size()), {-1, -1, -1, -1, -1, -1, -1, -1}}};
  return store;
}

// A white square of side 4 in the plane y = 0, with texture coordinates from its top left corner.
inline MeshData square_mesh() {
  MeshData mesh;
  mesh.positions = {{-2, 0, 2}, {2, 0, 2}, {-2, 0, -2}, {2, 0, -2}};
  mesh.normals.assign(4, {0, -1, 0});
  mesh.colors.assign(4, Rgba8(255));
  mesh.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  mesh.indices = {0, 1, 2, 2, 1, 3};
  return mesh;
}

inline void add_splat(SplatSet& splats, Vec3 position, Rgb8 colour, Vec3 scale = Vec3(0.5f),
                      Vec4 rotation = {0, 0, 0, 1}) {
  splats.positions.push_back(position);
  splats.scales.push_back(scale);
  splats.rotations.push_back(rotation);
  splats.opacities.push_back(1);
  splats.colors.push_back(Vec3(colour) / 255.0f);
  splats.count += 1;
  splats.set_bounds(bounds_of(splats.positions));
}

// A renderer on a validated device. The camera looks along +Y at the origin from 10 units away, with +X to the right; a
// unit at the origin is 10 pixels of the 160 x 120 view.
class RenderTest : public testing::Test {
 protected:
  static constexpr gpu::Format kFormat = gpu::Format::Bgra8Unorm;
  static constexpr gpu::Size kSize{160, 120};
  static constexpr IVec2 kCentre{80, 60};

  static OrbitCamera front_camera() {
    return {.yaw = -kPi / 2, .pitch = 0, .distance = 10, .fov_y = 2 * std::atan(0.6f)};
  }

  // The pixel that shows (x, 0, z).
  static IVec2 at_xz(float x, float z) { return IVec2(Vec2(kCentre) + Vec2(x, -z) * 10.0f); }

  RenderedImage headless() { return renderer.render_headless(frame); }

  // One frame as the window would show it.
  RenderedImage live() {
    if (window_.size() != frame.size_px) window_ = device.create_texture({"window", frame.size_px, kFormat, true});
    auto encoder = device.create_encoder();
    outcome = renderer.prepare(encoder, frame);
    {
      auto pass = encoder.begin_pass({"window", {{window_, gpu::Colour{}}}});
      renderer.paint(pass);
    }
    device.submit(std::move(encoder));
    return {frame.size_px.width, frame.size_px.height, must(device.read_texture(window_))};
  }

  RenderedImage live_once_settled() {
    auto image = live();
    while (renderer.has_pending_work()) {
      std::this_thread::yield();
      image = live();
    }
    return image;
  }

  gpu::Device device = checked_device();
  Renderer renderer{device, kFormat, RenderSettings{}};
  FrameParams frame = FrameParams::of(front_camera(), kSize);
  FrameOutcome outcome = FrameOutcome::Drawn;  // Of the last live frame.

 private:
  gpu::Texture window_;
};

}  // namespace qeb::test

namespace glm {
template <length_t N, class T>
void PrintTo(const vec<N, T>& v, std::ostream* out) {
  for (length_t axis = 0; axis < N; ++axis) *out << (axis ? ", " : "") << +v[axis];
}
}  // namespace glm
