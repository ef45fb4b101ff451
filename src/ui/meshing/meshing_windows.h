#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// "Convert to Point Cloud", "Surface Mesh (Poisson)" and "Mesh (clean)". Each closes when its work is started.
void meshing_windows(App& app, double now);

}  // namespace qeb::ui
