#include "app/view/section.h"

#include "app/app.h"
#include "app/panorama/panorama.h"
#include "app/panorama/panorama_state.h"

namespace qeb {
namespace {

constexpr float kPlanHeightShare = 0.35f;
constexpr float kMinSlabMetres = 0.001f;

Vec3 size_or_default(const Bounds& bounds) { return bounds.empty() ? Vec3(2) : bounds.size(); }

void look_at_cut(App& app) {
  const auto plane = app.scene.section_plane();
  if (!plane) return;
  app.view.arrival_glide.reset();
  app.view.camera.look_along(plane->centre, plane->normal, app.scene.section.slab, plane->half_size);
}

void return_to_perspective(App& app) {
  app.view.camera.projection = Perspective{};
  frame_scene(app);
}

}  // namespace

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
  constexpr float kSlabShare = 0.04f;

  SectionSettings& section = app.scene.section;
  if (section.state == SectionState::Off) {
    if (app.scene.panoramas->current) exit_panorama(app);
    const Vec3 size = size_or_default(app.scene.display_bounds());
    section = {.state = SectionState::InScene,
               .height = kPlanHeightShare * size.z,
               .slab = kSlabShare * std::max(glm::length(size), 0.1f)};
  } else if (std::exchange(section.state, SectionState::Off) == SectionState::View2d) {
    return_to_perspective(app);
  }
}

SectionRanges section_ranges(bool vertical, const Bounds& display_bounds) {
  constexpr float kMinTravelMetres = 0.01f;
  const Vec3 size = size_or_default(display_bounds);
  const float max_slab = std::max(glm::length(size) / 2, 0.02f);
  if (!vertical) return {0, std::max(size.z, kMinTravelMetres), kMinSlabMetres, max_slab};
  const float reach = std::max(std::hypot(size.x, size.y), kMinTravelMetres) / 2;
  return {-reach, reach, kMinSlabMetres, max_slab};
}

void set_section_mode(App& app, bool vertical) {
  SectionSettings& section = app.scene.section;
  if (std::exchange(section.vertical, vertical) == vertical) return;
  section.height = vertical ? 0 : kPlanHeightShare * size_or_default(app.scene.display_bounds()).z;
  section.angle = 0;
  if (section.state == SectionState::View2d) look_at_cut(app);
}

void toggle_view_2d(App& app) {
  SectionState& state = app.scene.section.state;
  if (state == SectionState::InScene) {
    state = SectionState::View2d;
    look_at_cut(app);
  } else if (state == SectionState::View2d) {
    state = SectionState::InScene;
    return_to_perspective(app);
  }
}

}  // namespace qeb
