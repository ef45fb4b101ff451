#include "app/view/section.h"

#include "app/app.h"

namespace qeb {

std::optional<SectionPlane> section_plane(const SectionSettings& settings, const Bounds& display_bounds) {
  if (settings.state == SectionState::Off || display_bounds.empty()) return std::nullopt;
  const Vec3 centre = display_bounds.centre();
  const Vec3 size = display_bounds.size();
  if (!settings.vertical) {
    return SectionPlane{
        {centre.x, centre.y, display_bounds.min.z + settings.height}, {0, 0, 1}, std::max(size.x, size.y) / 2};
  }
  const Vec3 normal(std::cos(settings.angle), std::sin(settings.angle), 0);
  return SectionPlane{centre + normal * settings.height, normal, std::max(std::hypot(size.x, size.y), size.z) / 2};
}

void toggle_section_tool(App& app) {
  constexpr float kPlanHeightShare = 0.35f;
  constexpr float kSlabShare = 0.04f;

  SectionSettings& section = app.scene.section;
  if (section.state == SectionState::Off) {
    const Bounds bounds = app.scene.display_bounds();
    const Vec3 size = bounds.empty() ? Vec3(2) : bounds.size();
    section = {.state = SectionState::InScene,
               .height = kPlanHeightShare * size.z,
               .slab = kSlabShare * std::max(glm::length(size), 0.1f)};
  } else if (std::exchange(section.state, SectionState::Off) == SectionState::View2d) {
    app.view.camera.projection = Perspective{};
    frame_scene(app);
  }
}

}  // namespace qeb
