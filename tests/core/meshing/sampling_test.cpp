#include "core/meshing/sampling.h"

#include "core/meshing/bake.h"
#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

// Three separate right triangles in the plane z = 0, red, green and blue, with the areas 8, 2 and 0.5.
MeshData three_triangles() {
  MeshData mesh;
  for (uint32_t i = 0; i < 3; ++i) {
    const float leg = 4 >> i;
    const Vec3 corner(10 * i, 0, 0);
    Rgba8 colour(0, 0, 0, 255);
    colour[i] = 255;
    mesh.positions.insert(mesh.positions.end(), {corner, corner + Vec3(leg, 0, 0), corner + Vec3(0, leg, 0)});
    mesh.colors.insert(mesh.colors.end(), 3, colour);
    mesh.indices.insert(mesh.indices.end(), {3 * i, 3 * i + 1, 3 * i + 2});
  }
  mesh.normals.assign(9, {0, 0, 1});
  mesh.origin = {7, 8, 9};
  return mesh;
}

TEST(Sampling, MeshPointsFollowTheArea) {
  const PointCloud cloud = sample_mesh_points(three_triangles(), 21'000);
  EXPECT_EQ(cloud.origin, DVec3(7, 8, 9));
  EXPECT_EQ(cloud.points.size(), 21'000u);
  EXPECT_EQ(std::ranges::count(cloud.points, pack_color(0, 255, 0), &PackedPoint::color), 4000);
  const auto below_diagonal = [&](float sum) {
    return std::ranges::count_if(cloud.points, [&](const PackedPoint& p) { return p.pos.x + p.pos.y <= sum; });
  };
  EXPECT_EQ(below_diagonal(4.001f), 16'000);
  EXPECT_NEAR(below_diagonal(2), 4000, 40);

  MeshData collapsed = three_triangles();
  std::ranges::fill(collapsed.positions, Vec3{});
  EXPECT_TRUE(sample_mesh_points(collapsed, 100).points.empty());
}

TEST(Sampling, SplatPointsLieOnTheirDiscs) {
  const float half = std::sqrt(0.5f);
  const SplatSet splats{.positions = {{0, 0, 0}, {0, 50, 0}},
                        .scales = {{2, 1, 0.01f}, {1, 1, 1}},
                        .rotations = {{half, 0, 0, half}, {0, 0, 0, 1}},
                        .opacities = {1, 0},
                        .colors = {{1, 0.5f, 0}, {0, 0, 0}},
                        .count = 2};
  EXPECT_FLOAT_EQ(typical_splat_scale(splats).value(), std::sqrt(2.0f));
  EXPECT_EQ(splats_to_points(splats, 0).positions, splats.positions);

  const OrientedSamples samples = splats_to_points(splats, 501);
  ASSERT_EQ(samples.positions.size(), 501u);
  const Bounds disc = bounds_of(std::span(samples.positions).first(500));
  EXPECT_LT(glm::distance(disc.size(), Vec3(6, 0, 3)), 0.2f);
  EXPECT_NEAR(std::abs(samples.normals[499].y), 1, 1e-5);
  EXPECT_EQ(samples.colours[499], Rgb8(255, 128, 0));
}

Vec3 filtered_colour(const MeshTexture& texture, Vec2 uv) {
  const Vec2 place = uv * Vec2(texture.width, texture.height) - 0.5f;
  const auto texel = [&](int dx, int dy) {
    const size_t first = 4 * ((floor_cast<int>(place.y) + dy) * texture.width + floor_cast<int>(place.x) + dx);
    return Vec3(at(texture.rgba, first), texture.rgba[first + 1], texture.rgba[first + 2]);
  };
  const Vec2 share = glm::fract(place);
  return glm::mix(glm::mix(texel(0, 0), texel(1, 0), share.x), glm::mix(texel(0, 1), texel(1, 1), share.x), share.y);
}

TEST(Bake, TexelsTakeTheCloudsColoursRightUpToTheSeams) {
  const MeshData mesh = three_triangles();
  const auto colour_at = [](Vec3 place) { return Vec3(10 * place.x + 10, 20 * place.y + 20, 200 - 8 * place.x); };
  const auto points = test::Shapes{0.1f}.level({-1, -1, 0}, {23, 6}).points;
  std::vector<Rgb8> colours;
  for (const Vec3 point : points) colours.emplace_back(colour_at(point));

  const MeshData baked = bake_mesh_texture(mesh, points, colours, 128).value();
  EXPECT_EQ(baked.colors, mesh.colors);
  for (size_t first = 0; first < 9; first += 3) {
    for (const Vec3 weights :
         {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(0, 0.5f, 0.5f), Vec3(0.2f, 0.3f, 0.5f)}) {
      const auto blend = [&](const auto& values) {
        return values[first] * weights.x + values[first + 1] * weights.y + values[first + 2] * weights.z;
      };
      EXPECT_LT(glm::distance(filtered_colour(*baked.texture, blend(baked.uvs)), colour_at(blend(baked.positions))), 3);
    }
  }
  EXPECT_FALSE(bake_mesh_texture(mesh, points, colours, 8)) << "too dense";
  EXPECT_FALSE(bake_mesh_texture(mesh, points, {}, 128));
  EXPECT_FALSE(bake_mesh_texture(mesh, {}, {}, 128));
}

}  // namespace
}  // namespace qeb
