#include "render/pipelines.h"

#include "core/store/point.h"
#include "render/layers/mesh_layer.h"
#include "render/shaders.h"

namespace qeb {
namespace {

using enum gpu::BindingType;
using enum gpu::Blend;
using enum gpu::DepthMode;
using enum gpu::VertexFormat;
using enum gpu::VertexStep;
using namespace shaders;

gpu::VertexLayout point_layout(gpu::VertexStep step) {
  return {sizeof(PackedPoint),
          step,
          {{0, Float32x3, offsetof(PackedPoint, pos)}, {1, Uint32, offsetof(PackedPoint, color)}}};
}

gpu::VertexLayout mesh_layout() {
  return {sizeof(MeshVertex),
          PerVertex,
          {{0, Float32x3, offsetof(MeshVertex, position)},
           {1, Float32x3, offsetof(MeshVertex, normal)},
           {2, Uint32, offsetof(MeshVertex, colour)},
           {3, Float32x2, offsetof(MeshVertex, uv)}}};
}

}  // namespace

BindGroupLayouts::BindGroupLayouts(gpu::Device& device)
    : uniforms(device.create_bind_group_layout("qeb.uniforms.bgl", {UniformBuffer})),
      image(device.create_bind_group_layout("qeb.image.bgl", {Texture})),
      colour_and_depth(device.create_bind_group_layout("qeb.blit.bgl", {Texture, Texture})),
      shade(device.create_bind_group_layout("qeb.shade.bgl", {Texture, Sampler, Texture, Texture})),
      mesh_texture(device.create_bind_group_layout("qeb.mesh.tex.bgl", {Texture, Sampler})),
      voxels(device.create_bind_group_layout("qeb.voxel.bgl", {StorageBuffer})),
      splats(device.create_bind_group_layout("qeb.splat.bgl", {UniformBuffer, StorageBuffer, StorageBuffer})),
      panorama(device.create_bind_group_layout("qeb.pano.bgl", {Texture, Sampler, UniformBuffer})) {}

Pipelines::Pipelines(gpu::Device& device, const BindGroupLayouts& layouts, gpu::Format target_format) {
  const auto& globals = layouts.uniforms;
  const auto& blit = layouts.colour_and_depth;
  const std::vector<gpu::VertexLayout> points{point_layout(PerVertex)};
  const std::vector<gpu::VertexLayout> sprites{point_layout(PerInstance)};
  const std::vector<gpu::VertexLayout> surfels{point_layout(PerInstance),
                                               {sizeof(uint32_t), PerInstance, {{2, Uint32, 0}}}};
  const gpu::ColourTarget opaque{target_format}, blended{target_format, Alpha}, weighted{kWeightedColourFormat};

  // clang-format off
  const std::pair<gpu::Pipeline&, gpu::PipelineDesc> table[] = {
    {background,           {"qeb.background.pipeline", screen_vert, background_frag, {}, {}, {opaque}, Ignore}},
    {point_quads,          {"qeb.point.pipeline", point_vert, point_frag, {globals}, sprites, {opaque}, TestAndWrite}},
    {point_primitives,     {"qeb.point_primitive.pipeline", point_primitive_vert, point_primitive_frag,
                            {globals}, points, {opaque}, TestAndWrite, gpu::Topology::Points}},
    {surfel,               {"qeb.surfel.pipeline", surfel_vert, surfel_frag,
                            {globals}, surfels, {opaque}, TestAndWrite}},
    {surfel_gauss_depth,   {"qeb.surfel_gauss.depth", surfel_gauss_depth_vert, surfel_frag,
                            {globals}, surfels, {{target_format, Keep}}, TestAndWrite}},
    {surfel_gauss_accum,   {"qeb.surfel_gauss.accum", surfel_gauss_accum_vert, surfel_gauss_accum_frag,
                            {globals}, surfels, {{kWeightedColourFormat, Additive}}, Test}},
    {surfel_gauss_resolve, {"qeb.surfel_gauss.resolve", screen_vert, surfel_gauss_resolve_frag,
                            {layouts.image}, {}, {opaque}, Ignore}},
    {voxel,                {"qeb.voxel.pipeline", voxel_vert, voxel_frag,
                            {globals, layouts.voxels}, {}, {opaque}, TestAndWrite}},
    {mesh,                 {"qeb.mesh.pipeline", mesh_vert, mesh_frag,
                            {globals, layouts.mesh_texture}, {mesh_layout()}, {opaque}, TestAndWrite}},
    {splat,                {"qeb.splat.pipeline", splat_vert, splat_frag,
                            {layouts.splats}, {}, {{target_format, Premultiplied}}, Test}},

    {occupancy,      {"qeb.occupancy.pipeline", screen_vert, occupancy_frag, {blit}, {}, {{kOccupancyFormat}}}},
    {fill,           {"qeb.fill.pipeline", screen_vert, fill_frag,
                      {globals, blit, layouts.image}, {}, {opaque, {kLinearDepthFormat}}}},
    {push_pull_init, {"qeb.ppinit.pipeline", screen_vert, ppinit_frag, {blit}, {}, {weighted}}},
    {push_pull_down, {"qeb.ppdown.pipeline", screen_vert, ppdown_frag, {layouts.image}, {}, {weighted}}},
    {edl,            {"qeb.edl.pipeline", screen_vert, edl_frag, {globals, blit}, {}, {opaque}}},
    {shade,          {"qeb.shade.pipeline", screen_vert, shade_frag, {globals, layouts.shade}, {}, {opaque}}},
    {copy,           {"qeb.copy.pipeline", screen_vert, copy_frag, {blit}, {}, {opaque}}},
    {grid,           {"qeb.grid.pipeline", screen_vert, grid_frag, {globals, blit}, {}, {blended}}},
    {panorama,       {"qeb.pano.pipeline", screen_vert, pano_frag, {globals, layouts.panorama}, {}, {blended}}},
    {downsample,     {"qeb.ds.pipeline", screen_vert, downsample_frag,
                      {layouts.image, layouts.uniforms}, {}, {opaque}}},
  };
  // clang-format on
  for (const auto& [pipeline, desc] : table) pipeline = device.create_pipeline(desc);
}

UniformBlock::UniformBlock(gpu::Device& device, const BindGroupLayouts& layouts, std::string_view label, uint64_t size)
    : buffer(device.create_buffer(label, gpu::BufferUsage::Uniform, size)),
      group(device.create_bind_group(fmt::format("{}.bg", label), layouts.uniforms, {buffer})) {}

}  // namespace qeb
