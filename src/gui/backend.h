#pragma once

#include "gpu/device.h"
#include "gui/context.h"

namespace qeb::gui {

// Draws the frames of a `Context` with the GPU. The device must outlive it.
class Backend {
 public:
  Backend(gpu::Device& device, gpu::Format target_format);

  // Runs the frame's paint callbacks, draws it into `target` and submits the work.
  void draw(const FrameOutput& frame, const gpu::Texture& target);

 private:
  struct Uploaded {
    std::weak_ptr<const Bitmap> source;
    gpu::Texture texture;
    gpu::BindGroup group;
  };

  void upload_shapes(const ImDrawData& shapes);
  // By texture id.
  std::vector<gpu::BindGroup> upload_images(const FrameOutput& frame);
  Uploaded upload(const Image& image);
  void bind_shapes(gpu::RenderPass& pass) const;
  void record_pass(gpu::RenderPass&& pass, const FrameOutput& frame, std::span<const gpu::BindGroup> groups) const;

  gpu::Device& device_;
  gpu::BindGroupLayout layout_;
  gpu::Pipeline pipeline_;
  gpu::Sampler sampler_;
  gpu::Buffer screen_;
  gpu::Buffer vertices_;
  gpu::Buffer indices_;
  std::vector<Uploaded> uploaded_;
  uint64_t atlas_version_ = 0;
};

}  // namespace qeb::gui
