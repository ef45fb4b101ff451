#include <gmock/gmock.h>

#include <array>

#include "base/math.h"
#include "support/gpu.h"
#include "tests/gpu/shaders.h"

namespace qeb::gpu {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Pixels as they lie in memory: red in the low byte.
constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kWhite = 0xFFFFFFFF;

struct Vertex {
  Vec2 position;
  uint32_t colour;
};

// Two triangles between clip heights `bottom` and `top`.
std::array<Vertex, 6> band(float bottom, float top, uint32_t colour) {
  return {{{{-1, bottom}, colour},
           {{1, bottom}, colour},
           {{-1, top}, colour},
           {{-1, top}, colour},
           {{1, bottom}, colour},
           {{1, top}, colour}}};
}

// Draws alpha-blended, textured triangles into a 2 x 2 BGRA target.
class GpuTest : public testing::Test {
 protected:
  Texture texture_of(Size size, const std::vector<uint32_t>& texels) {
    auto texture = device.create_texture({.label = "picture", .size = size});
    device.write_texture(texture, bytes_of(texels));
    return texture;
  }

  BindGroup group_of(const Texture& texture) { return device.create_bind_group("group", layout, {texture, sampler}); }

  Buffer buffer_of(const auto& elements, BufferUsage usage = BufferUsage::Vertex) {
    return device.create_buffer("buffer", usage, bytes_of(elements));
  }

  std::vector<uint32_t> pixels_of(const Texture& texture) {
    const auto bytes = test::must(device.read_texture(texture));
    std::vector<uint32_t> pixels(bytes.size() / 4);
    std::memcpy(pixels.data(), bytes.data(), bytes.size());
    return pixels;
  }

  void submit_pass(const Texture& into, const std::function<void(RenderPass&)>& draw) {
    auto encoder = device.create_encoder();
    {
      auto pass = encoder.begin_pass({.label = "pass", .colours = {{into, Colour{0, 0, 0, 1}}}});
      pass.set_pipeline(pipeline);
      pass.set_bind_group(0, white);
      pass.set_vertex_buffer(0, whole);
      draw(pass);
    }
    device.submit(std::move(encoder));
  }

  std::vector<uint32_t> drawn(const std::function<void(RenderPass&)>& draw) {
    submit_pass(target, draw);
    return pixels_of(target);
  }

  Device device = test::checked_device();
  BindGroupLayout layout = device.create_bind_group_layout("layout", {BindingType::Texture, BindingType::Sampler});
  Sampler sampler = device.create_sampler({.label = "sampler", .filter = Filter::Nearest});
  Pipeline pipeline = device.create_pipeline({
      .label = "pipeline",
      .vertex_shader = shaders::textured_vert,
      .fragment_shader = shaders::textured_frag,
      .groups = {layout},
      .vertex_buffers = {{.stride = sizeof(Vertex),
                          .attributes = {{0, VertexFormat::Float32x2, 0}, {1, VertexFormat::Unorm8x4, 8}}}},
      .targets = {{Format::Bgra8Unorm, Blend::Alpha}},
  });
  Texture target = device.create_texture({"target", {2, 2}, Format::Bgra8Unorm, true});
  BindGroup white = group_of(texture_of({1, 1}, {kWhite}));
  Buffer whole = buffer_of(band(-1, 1, kWhite));
};

TEST_F(GpuTest, ClipYPointsUpAndTexturesStartAtTheTopLeft) {
  const auto pixels = drawn([&](RenderPass& pass) {
    pass.set_bind_group(0, group_of(texture_of({2, 2}, {kRed, kGreen, kBlue, kWhite})));
    pass.set_vertex_buffer(0, buffer_of(band(0, 1, kWhite)));
    pass.draw(6);
  });
  EXPECT_THAT(pixels, ElementsAre(kRed, kGreen, kBlack, kBlack));
}

TEST_F(GpuTest, IndexedDrawsHonourOffsetsScissorAndBlending) {
  const std::array bands{band(-1, 0, kRed), band(0, 1, 0x80FF0000)};
  const auto pixels = drawn([&](RenderPass& pass) {
    pass.set_vertex_buffer(0, buffer_of(bands));
    pass.set_index_buffer(buffer_of(std::array<uint32_t, 6>{0, 1, 2, 3, 4, 5}, BufferUsage::Index),
                          IndexFormat::Uint32);
    pass.draw_indexed(6);
    pass.set_scissor({1, -50, 100, 100});
    pass.set_index_buffer(buffer_of(std::array<uint16_t, 7>{9, 0, 1, 2, 3, 4, 5}, BufferUsage::Index),
                          IndexFormat::Uint16);
    pass.draw_indexed(6, 1, 6);
  });
  EXPECT_THAT(pixels, ElementsAre(kBlack, 0xFF800000, kRed, kRed));
}

TEST_F(GpuTest, WritesActInOrderBetweenSubmissions) {
  const auto other = device.create_texture({"other", {2, 2}, Format::Bgra8Unorm, true});
  device.write_buffer(whole, 0, bytes_of(band(-1, 1, kRed)));
  submit_pass(other, [](RenderPass& pass) { pass.draw(6); });
  const auto pixels = drawn([&](RenderPass& pass) {
    pass.draw(6);
    device.write_buffer(whole, 0, bytes_of(band(-1, 1, kGreen)));
    device.write_buffer(whole, 0, bytes_of(band(-1, 1, kBlue)));
  });
  EXPECT_THAT(pixels, testing::Each(kBlue));
  EXPECT_THAT(pixels_of(other), testing::Each(kRed));
}

TEST_F(GpuTest, UploadsLargerThanTheStagingMemoryArriveWhole) {
  std::vector<uint32_t> texels(3001 * 3000);
  for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = i;
  EXPECT_TRUE(pixels_of(texture_of({3001, 3000}, texels)) == texels);

  std::vector bands(500'000, band(0, 0, kRed));
  bands.back() = band(-1, 1, kGreen);
  const auto pixels = drawn([&](RenderPass& pass) {
    pass.set_vertex_buffer(0, buffer_of(bands), (bands.size() - 1) * sizeof(bands[0]));
    pass.draw(6);
  });
  EXPECT_THAT(pixels, testing::Each(kGreen));
}

TEST_F(GpuTest, OneMipLevelIsDrawnFromAnother) {
  const auto pyramid = device.create_texture({"pyramid", {4, 4}, Format::Bgra8Unorm, true, 2});
  const auto fine = device.create_level_view(pyramid, 0);
  const auto coarse = device.create_level_view(pyramid, 1);
  submit_pass(fine, [](RenderPass& pass) { pass.draw(3); });
  submit_pass(coarse, [&](RenderPass& pass) {
    pass.set_bind_group(0, group_of(fine));
    pass.draw(6);
  });
  EXPECT_THAT(pixels_of(coarse), ElementsAre(testing::_, kBlack, kWhite, testing::_));
}

TEST_F(GpuTest, ObjectsLiveUntilTheirFrameHasFinished) {
  const auto before = device.object_counts().alive;
  submit_pass(target, [&](RenderPass& pass) {
    pass.set_bind_group(0, group_of(texture_of({1, 1}, {kRed})));
    pass.draw(6);
  });
  EXPECT_EQ(device.object_counts().alive, before + 2);
  device.wait_idle();
  EXPECT_EQ(device.object_counts().alive, before);
}

TEST_F(GpuTest, WhatCannotBeMadeIsReportedOnceAndSkipped) {
  const auto errors = test::gpu_errors_of(device, [&] {
    const auto& limits = device.limits();
    const auto vast = texture_of({limits.max_texture_dimension + 1, 1}, {});
    const auto deep = device.create_buffer("deep", BufferUsage::Storage, limits.max_storage_binding_size + 1);
    const auto empty = device.create_buffer("empty", BufferUsage::Vertex, 0);
    device.write_buffer(deep, 0, bytes_of_value(kRed));
    device.write_buffer(whole, whole.size() - 1, bytes_of_value(kRed));
    submit_pass(vast, [](RenderPass& pass) { pass.draw(6); });
    const auto pixels = drawn([&](RenderPass& pass) {
      pass.set_bind_group(0, group_of(vast));
      pass.draw(6);
      pass.set_bind_group(0, white);
      pass.set_vertex_buffer(0, empty);
      pass.draw(6);
    });
    EXPECT_THAT(pixels, testing::Each(kBlack));
    EXPECT_FALSE(device.read_texture(vast));
  });
  EXPECT_THAT(errors, ElementsAre(HasSubstr("picture"), HasSubstr("deep"), HasSubstr("overruns")));
}

TEST_F(GpuTest, ValidationMessagesReachTheHandler) {
  const auto errors = test::gpu_errors_of(device, [&] { submit_pass(texture_of({1, 1}, {kRed}), [](RenderPass&) {}); });
  EXPECT_THAT(errors, testing::Contains(HasSubstr("VUID")));
}

}  // namespace
}  // namespace qeb::gpu
