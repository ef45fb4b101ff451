#pragma once

#include "render/renderer.h"

namespace qeb {

struct App;

// Draws the scene off-screen through `camera`, with the current view settings but without supersampling, sharpening or
// the section slab. A picture larger than the view draws its points larger in proportion, so that it looks like the
// view. The photograph of the panorama station that the user stands in is drawn only `with_panorama`. Blocks until the
// picture is complete; none if the GPU cannot make it.
std::optional<RenderedImage> render_view_image(App& app, const OrbitCamera& camera, gpu::Size size_px,
                                               bool with_panorama = true);

}  // namespace qeb
