#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "gpu/handles.h"

namespace qeb::gpu {

enum class BufferUsage { Vertex, Index, Uniform, Storage };

// Every texture can be sampled, written and read back.
struct TextureDesc {
  std::string_view label;
  Size size;
  Format format = Format::Rgba8Unorm;
  bool render_target = false;
  uint32_t mip_levels = 1;
};

enum class Filter { Nearest, Linear };
enum class AddressMode { ClampToEdge, Repeat };

struct SamplerDesc {
  std::string_view label;
  Filter filter = Filter::Linear;  // within a level; between levels the nearest is taken
  AddressMode address_u = AddressMode::ClampToEdge;
  AddressMode address_v = AddressMode::ClampToEdge;
};

// In GLSL: a uniform block, a readonly buffer, a texture2D, a sampler. Both stages see every binding.
enum class BindingType { UniformBuffer, StorageBuffer, Texture, Sampler };

using Binding = std::variant<Buffer, Texture, Sampler>;

// SPIR-V words, as the CMake function qeb_embed_shaders provides them.
using ShaderCode = std::span<const uint32_t>;

enum class VertexFormat { Float32x2, Float32x3, Uint32, Unorm8x4 };
enum class VertexStep { PerVertex, PerInstance };

struct VertexAttribute {
  uint32_t location = 0;
  VertexFormat format = VertexFormat::Float32x3;
  uint32_t offset = 0;
};

struct VertexLayout {
  uint32_t stride = 0;
  VertexStep step = VertexStep::PerVertex;
  std::vector<VertexAttribute> attributes;
};

enum class Blend {
  Replace,
  Alpha,          // source over destination, straight alpha
  Premultiplied,  // source over destination, colour already multiplied by alpha
  Additive,
  Keep,  // writes no channel
};

struct ColourTarget {
  Format format = Format::Rgba8Unorm;
  Blend blend = Blend::Replace;
};

// How a pipeline uses the pass's Depth32Float target. Tests pass for nearer (smaller) depths.
enum class DepthMode { NoTarget, Ignore, Test, TestAndWrite };

enum class Topology { Triangles, Points };

// Clip space has y up and depth from 0 to 1. No face is culled.
struct PipelineDesc {
  std::string_view label;
  ShaderCode vertex_shader;
  ShaderCode fragment_shader;
  std::vector<BindGroupLayout> groups;  // by GLSL `set`
  std::vector<VertexLayout> vertex_buffers;
  std::vector<ColourTarget> targets;
  DepthMode depth = DepthMode::NoTarget;
  Topology topology = Topology::Triangles;
};

struct Colour {
  float r = 0, g = 0, b = 0, a = 0;
};

// Without a clear value an attachment keeps what it holds.
struct ColourAttachment {
  Texture texture;
  std::optional<Colour> clear;
};

struct DepthAttachment {
  Texture texture;
  std::optional<float> clear;
};

// At least one colour attachment; all attachments are single mip levels of one size.
struct PassDesc {
  std::string_view label;
  std::vector<ColourAttachment> colours;
  std::optional<DepthAttachment> depth;
};

enum class IndexFormat { Uint16, Uint32 };

// Pixels from the top left corner of the target.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

}  // namespace qeb::gpu
