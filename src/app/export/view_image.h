#pragma once

#include "render/renderer.h"

namespace qeb {

struct App;

// Draws the scene off-screen through `camera`, with the current view settings but without supersampling, sharpening or
// the section slab. Blocks until the picture is complete; none if the GPU cannot make it.
std::optional<RenderedImage> render_view_image(App& app, const OrbitCamera& camera, gpu::Size size_px);

}  // namespace qeb
