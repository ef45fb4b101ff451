#include "gui/backend.h"

#include <glm/common.hpp>
#include <imgui.h>

#include <bit>

#include "gui/shaders.h"

namespace qeb::gui {
namespace {

constexpr gpu::Colour kClearColour{12 / 255.0f, 12 / 255.0f, 12 / 255.0f, 1};

// Box-filters a picture to half its size.
Bitmap halved(const Bitmap& source) {
  Bitmap half{.width = (source.width + 1) / 2, .height = (source.height + 1) / 2};
  half.rgba.reserve(size_t{half.width} * half.height * 4);
  const auto at = [&](size_t x, size_t y, size_t channel) {
    return source
        .rgba[(std::min<size_t>(y, source.height - 1) * source.width + std::min<size_t>(x, source.width - 1)) * 4 +
              channel];
  };
  for (size_t y = 0; y < source.height; y += 2) {
    for (size_t x = 0; x < source.width; x += 2) {
      for (size_t c = 0; c < 4; ++c)
        half.rgba.push_back((at(x, y, c) + at(x + 1, y, c) + at(x, y + 1, c) + at(x + 1, y + 1, c) + 2) / 4);
    }
  }
  return half;
}

void write_growing(gpu::Device& device, gpu::Buffer& buffer, gpu::BufferUsage usage, Bytes contents) {
  if (buffer.size() < contents.size())
    buffer = device.create_buffer("interface shapes", usage, std::bit_ceil(contents.size()));
  device.write_buffer(buffer, 0, contents);
}

gpu::Rect in_pixels(Rect rect, Vec2 scale) {
  const Rect pixels{glm::round(rect.min * scale), glm::round(rect.max * scale)};
  return {pixels.min.x, pixels.min.y, pixels.width(), pixels.height()};
}

}  // namespace

Backend::Backend(gpu::Device& device, gpu::Format target_format) : device_(device) {
  using enum gpu::VertexFormat;
  layout_ = device.create_bind_group_layout(
      "interface", {gpu::BindingType::UniformBuffer, gpu::BindingType::Texture, gpu::BindingType::Sampler});
  pipeline_ = device.create_pipeline({
      .label = "interface",
      .vertex_shader = shaders::interface_vert,
      .fragment_shader = shaders::interface_frag,
      .groups = {layout_},
      .vertex_buffers = {{.stride = sizeof(ImDrawVert),
                          .attributes = {{0, Float32x2, offsetof(ImDrawVert, pos)},
                                         {1, Float32x2, offsetof(ImDrawVert, uv)},
                                         {2, Unorm8x4, offsetof(ImDrawVert, col)}}}},
      .targets = {{target_format, gpu::Blend::Alpha}},
  });
  sampler_ = device.create_sampler({.label = "interface"});
  screen_ = device.create_buffer("interface screen", gpu::BufferUsage::Uniform, 16);
}

void Backend::upload_shapes(const ImDrawData& shapes) {
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  for (const ImDrawList* list : std::span(shapes.CmdLists, shapes.CmdListsCount)) {
    vertices.insert(vertices.end(), list->VtxBuffer.begin(), list->VtxBuffer.end());
    indices.insert(indices.end(), list->IdxBuffer.begin(), list->IdxBuffer.end());
  }
  indices.resize(indices.size() + indices.size() % 2);  // Writes come in whole words.
  write_growing(device_, vertices_, gpu::BufferUsage::Vertex, bytes_of(vertices));
  write_growing(device_, indices_, gpu::BufferUsage::Index, bytes_of(indices));
  device_.write_buffer(screen_, 0, bytes_of_value(Vec2(shapes.DisplaySize.x, shapes.DisplaySize.y)));
}

Backend::Uploaded Backend::upload(const Image& image) {
  // No window shows more of a photograph than this.
  const uint32_t max_side = std::min(device_.limits().max_texture_dimension, 4096u);
  Bitmap reduced;
  const Bitmap* bitmap = image.get();
  while (std::max(bitmap->width, bitmap->height) > max_side) bitmap = &(reduced = halved(*bitmap));

  const auto texture = device_.create_texture({.label = "interface picture", .size = {bitmap->width, bitmap->height}});
  device_.write_texture(texture, bitmap->rgba);
  return {image, texture, device_.create_bind_group("interface picture", layout_, {screen_, texture, sampler_})};
}

std::vector<gpu::BindGroup> Backend::upload_images(const FrameOutput& frame) {
  std::erase_if(uploaded_, [](const Uploaded& entry) { return entry.source.expired(); });
  const bool atlas_changed = std::exchange(atlas_version_, frame.atlas_version) != frame.atlas_version;
  std::vector<gpu::BindGroup> groups;
  for (const Image& image : frame.images) {
    auto entry = std::ranges::find(uploaded_, image, [](const Uploaded& known) { return known.source.lock(); });
    if (entry == uploaded_.end()) {
      entry = uploaded_.insert(entry, upload(image));
    } else if (groups.empty() && atlas_changed) {
      *entry = upload(image);
    }
    groups.push_back(entry->group);
  }
  return groups;
}

void Backend::bind_shapes(gpu::RenderPass& pass) const {
  pass.set_viewport({0, 0, static_cast<float>(pass.size().width), static_cast<float>(pass.size().height)});
  pass.set_pipeline(pipeline_);
  pass.set_vertex_buffer(0, vertices_);
  pass.set_index_buffer(indices_, gpu::IndexFormat::Uint16);
}

void Backend::record_pass(gpu::RenderPass&& pass, const FrameOutput& frame,
                          std::span<const gpu::BindGroup> groups) const {
  const ImDrawData& shapes = *frame.shapes;
  const Vec2 scale = Vec2(pass.size().width, pass.size().height) / Vec2(shapes.DisplaySize.x, shapes.DisplaySize.y);
  bind_shapes(pass);
  uint32_t first_index = 0, first_vertex = 0;
  for (const ImDrawList* list : std::span(shapes.CmdLists, shapes.CmdListsCount)) {
    for (const ImDrawCmd& command : list->CmdBuffer) {
      const Rect clip{{command.ClipRect.x, command.ClipRect.y}, {command.ClipRect.z, command.ClipRect.w}};
      if (clip.empty()) continue;
      pass.set_scissor(in_pixels(clip, scale));
      if (command.UserCallback) {
        const PlacedCallback& placed = frame.callbacks[reinterpret_cast<size_t>(command.UserCallbackData)];
        if (!placed.callback.paint) continue;
        pass.set_viewport(in_pixels(placed.rect, scale));
        placed.callback.paint(pass);
        bind_shapes(pass);
      } else if (command.ElemCount > 0) {
        pass.set_bind_group(0, groups[reinterpret_cast<size_t>(command.TextureId)]);
        pass.draw_indexed(command.ElemCount, first_index + command.IdxOffset,
                          static_cast<int32_t>(first_vertex + command.VtxOffset));
      }
    }
    first_index += list->IdxBuffer.Size;
    first_vertex += list->VtxBuffer.Size;
  }
}

void Backend::draw(const FrameOutput& frame, const gpu::Texture& target) {
  upload_shapes(*frame.shapes);
  const auto groups = upload_images(frame);

  auto encoder = device_.create_encoder();
  for (const PlacedCallback& placed : frame.callbacks) {
    if (placed.callback.prepare) placed.callback.prepare(encoder);
  }
  record_pass(encoder.begin_pass({.label = "interface", .colours = {{target, kClearColour}}}), frame, groups);
  device_.submit(std::move(encoder));
}

}  // namespace qeb::gui
