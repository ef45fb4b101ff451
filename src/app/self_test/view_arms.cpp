#include "app/scene/layers.h"
#include "app/self_test/arms.h"
#include "app/view/quality.h"

namespace qeb::chaos {

void choose_quality(Turn& turn) { apply_quality_preset(turn.app, static_cast<QualityPreset>(turn.below(3))); }

void resize_points(Turn& turn) { turn.app.settings.point_size = turn.stepped(0.3f, 0.1f, 40); }

void jolt_camera(Turn& turn) {
  OrbitCamera& camera = turn.app.view.camera;
  camera.yaw += turn.stepped(-2, 0.02f, 200);
  camera.pitch = turn.stepped(-1.4f, 0.02f, 140);
  camera.distance = std::max(camera.distance * turn.stepped(0.5f, 0.05f, 30), 0.1f);
}

void toggle_section(Turn& turn) {
  toggle_section_tool(turn.app);
  if (turn.scene.section.state != SectionState::Off) set_section_mode(turn.app, turn.coin());
}

void toggle_item(Turn& turn) {
  const std::vector<SceneItem>& items = turn.scene.items;
  if (!items.empty()) toggle_item_visibility(turn.app, items[turn.below(items.size())].id);
}

void turn_up_axis(Turn& turn) { set_up_axis(turn.app, up_axis_from_index(turn.below(kUpAxisNames.size()))); }

void choose_colours(Turn& turn) {
  constexpr ColourMode kPlainModes[] = {ColourMode::rgb(), ColourMode::height(), ColourMode::normals()};
  const size_t fields = turn.scene.store ? turn.scene.store->attributes.size() : 0;
  const size_t choice = turn.below(std::size(kPlainModes) + 1);

  ColourMode& mode = turn.scene.colouring.colour_mode;
  if (choice < std::size(kPlainModes)) {
    mode = kPlainModes[choice];
  } else {
    mode = fields > 0 ? ColourMode::field(turn.below(fields)) : ColourMode::rgb();
  }
  recolour_points(turn.app);
}

void check_overlays(Turn& turn) {
  using enum LabelOverlay;
  const std::optional<LabelOverlay>& shown = turn.scene.colouring.overlay;
  for (const LabelOverlay overlay : {Primitives, Classes, Segments, Instances}) {
    if (!has_overlay_data(turn.scene, overlay)) continue;
    if (shown != overlay) toggle_overlay(turn.app, overlay);
    require(shown == overlay, "asking for {} did not select it", overlay_name(overlay));
  }
  if (shown) toggle_overlay(turn.app, *shown);
  require(!shown, "clearing left an overlay on");
  turn.checks_passed();
}

}  // namespace qeb::chaos
