#include "render/targets.h"

#include <algorithm>
#include <bit>

namespace qeb {
namespace {

constexpr uint32_t kMaxPyramidLevels = 7;

// As shaders/occupancy.glsl has it.
constexpr uint32_t kOccupancyBlockPx = 12;

gpu::Size occupancy_size(gpu::Size size) {
  const auto blocks = [](uint32_t pixels) { return static_cast<uint32_t>(div_ceil(pixels, kOccupancyBlockPx)); };
  return {blocks(size.width), blocks(size.height)};
}

}  // namespace

Targets Targets::make(gpu::Device& device, const BindGroupLayouts& layouts, gpu::Format format, gpu::Size size) {
  const uint64_t errors_before = device.error_count();
  const auto failed = [&] { return device.error_count() != errors_before; };
  const auto target = [&](std::string_view label, gpu::Format target_format, uint32_t levels = 1) {
    return failed() ? gpu::Texture() : device.create_texture({label, size, target_format, true, levels});
  };

  Targets made{.size = size};
  made.scene_colour = target("qeb.offscreen.color", format);
  made.scene_depth = target("qeb.offscreen.depth", gpu::Format::Depth32Float);
  made.scene_group =
      device.create_bind_group("qeb.blit.bg", layouts.colour_and_depth, {made.scene_colour, made.scene_depth});

  made.surfel_sums = target("qeb.surfel_gauss.accum", kWeightedColourFormat);
  made.surfel_sums_group = device.create_bind_group("qeb.surfel_gauss.resolve.bg", layouts.image, {made.surfel_sums});

  if (!failed())
    made.occupancy = device.create_texture({"qeb.occupancy", occupancy_size(size), kOccupancyFormat, true});
  made.occupancy_group = device.create_bind_group("qeb.occupancy.bg", layouts.image, {made.occupancy});

  made.filled_colour = target("qeb.fill.color", format);
  made.filled_depth = target("qeb.fill.depth", kLinearDepthFormat);
  made.filled_group =
      device.create_bind_group("qeb.blit.bg", layouts.colour_and_depth, {made.filled_colour, made.filled_depth});

  const uint32_t levels = std::min<uint32_t>(std::bit_width(std::max(size.width, size.height)), kMaxPyramidLevels);
  const auto pyramid = target("qeb.pp", kWeightedColourFormat, levels);
  for (uint32_t level = 0; level < levels; ++level) {
    const auto view = device.create_level_view(pyramid, level);
    made.pyramid.push_back({view, device.create_bind_group("qeb.pp.src.bg", layouts.image, {view})});
  }
  const auto sampler = device.create_sampler({.label = "qeb.pp.sampler"});
  made.shade_group = device.create_bind_group("qeb.shade.bg", layouts.shade,
                                              {pyramid, sampler, made.filled_depth, made.filled_colour});

  made.shaded = target("qeb.shaded", format);
  made.shaded_group = device.create_bind_group("qeb.ds.tex.bg", layouts.image, {made.shaded});
  made.complete = !failed();
  return made;
}

}  // namespace qeb
