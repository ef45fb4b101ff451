#include "app/app.h"
#include "app/placing/placing.h"
#include "app/project/project.h"
#include "app/scene/layers.h"
#include "base/display.h"
#include "core/colour/palette.h"
#include "gui/gui.h"
#include "ui/about.h"
#include "ui/icons.h"
#include "ui/panels/panels.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr size_t kNameCharacters = 18;
constexpr float kDetailIndent = 22;
// In the order of LayerKind.
constexpr std::string_view kKindNames[] = {"Point Cloud", "Gaussian Splat", "Mesh", "Voxels", "BIM"};

void scene_header_ui(size_t item_count) {
  const gui::Scope row = gui::row();
  if (auto right = gui::right_aligned()) gui::label(std::to_string(item_count)).muted();
  gui::heading("Scene");
}

void layer_row_ui(App& app, const SceneItem& item, size_t position) {
  const gui::Scope row = gui::row({.spacing = 4});
  if (eye_button("Toggle visibility", item.visible)) toggle_item_visibility(app, item.id);
  const gui::Canvas swatch = gui::drawing({12, 18});
  swatch.painter.fill_circle(swatch.rect.centre(), 4, layer_colour(position));
  if (gui::chip(ellipsize_middle(item.name, kNameCharacters), app.scene.selected_layer == item.id)
          .strong()
          .tip(item.name)) {
    select_item(app, item.id);
  }
}

gui::Widget reposition_button(bool placed) {
  gui::Widget button = gui::icon_button("Reposition", paint_reposition_icon, {21, 19}, {1.5f, 1.5f});
  if (!placed) return button.tip("Move, turn or rescale this dataset by hand. Your file on disk is never modified.");
  return button.selected(true)
      .fill({46, 92, 150, 128})
      .colour(theme::kAccent)
      .tip("Repositioned by hand — click to adjust or reset. Your file on disk is never modified.");
}

void reposition_badge_ui(App& app, const SceneItem& item) {
  const gui::Scope row = gui::row({.spacing = 2, .height = 19});
  if (item.kind == LayerKind::PointCloud) {
    const gui::Scope right = gui::right_aligned();
    if (reposition_button(app.scene.layer_placements.contains(item.id))) {
      select_layer(app.scene, item.id);
      open_reposition(app, item.id);
    }
  }
  gui::note(
      fmt::format("{} · {} pts", kKindNames[std::to_underlying(item.kind)], format_thousands(item.element_count)));
}

void layer_ui(App& app, const SceneItem& item, size_t position) {
  const gui::Colour fill = app.scene.selected_layer == item.id ? theme::kFaintBackground : gui::Colour();
  const gui::Scope card = gui::card({.margin = {6, 5}, .fill = fill, .radius = 6}, {.spacing = 3});
  layer_row_ui(app, item, position);
  const gui::Scope details = gui::indented(kDetailIndent);
  reposition_badge_ui(app, item);
  if (const auto placement = app.scene.layer_placements.find(item.id); placement != app.scene.layer_placements.end()) {
    gui::label(describe_placement(placement->second))
        .size(10.5f)
        .colour(theme::kAccent)
        .tip("This layer has been repositioned by hand. Open Reposition to adjust or reset it.");
  }
}

// One of them, which may be forgotten when its file is gone for good.
void kept_layer_row(App& app, const KeptLayer& layer, size_t index) {
  const std::string name = display_name(layer.path, layer.path.native());
  const gui::Scope row = gui::row({.spacing = 4, .height = 19});
  if (auto right = gui::right_aligned()) {
    if (gui::button("Forget").small().tip(
            fmt::format("Leave {} out of the project from its next save, as if it had never been added. The file "
                        "itself is not touched.",
                        name))) {
      forget_kept_layer(app, index);
    }
  }
  gui::label(name).size(10.5f).muted().tip(layer.path.native());
}

void kept_layers_ui(App& app) {
  const std::vector<KeptLayer>& kept = app.scene.kept_layers;
  if (kept.empty()) return;
  std::string paths;
  for (const KeptLayer& layer : kept) paths += fmt::format("\n{}", layer.path.native());
  gui::label(fmt::format("{} project layer{} not loaded · kept", kept.size(), kept.size() == 1 ? "" : "s"))
      .size(10.5f)
      .muted()
      .tip(fmt::format("The project's next save keeps {}, with {}, so {} come back once {} can be opened again:{}",
                       kept.size() == 1 ? "this layer" : "these layers",
                       kept.size() == 1 ? "its placement" : "their placements",
                       kept.size() == 1 ? "it can" : "they can", kept.size() == 1 ? "its file" : "their files", paths));
  const gui::Scope rows = gui::indented(kDetailIndent);
  // A copy, since forgetting one changes the list.
  size_t index = 0;
  for (const KeptLayer& layer : std::vector(kept)) kept_layer_row(app, layer, index++);
}

void layers_ui(App& app) {
  const gui::Scope list = gui::column({.spacing = 4});
  if (app.scene.items.empty()) {
    gui::space(6);
    gui::label("No layers yet.").colour(theme::kText.faded(0.7f));
    gui::label("File › Open to load a dataset.").muted();
  }
  // A copy, since a row's action may change the list.
  size_t position = 0;
  for (const SceneItem& item : std::vector(app.scene.items)) layer_ui(app, item, position++);
  kept_layers_ui(app);
}

void paint_glow(const gui::Painter& painter, gui::Rect rect, float radius) {
  const auto pulse = static_cast<float>(0.5 + 0.5 * std::sin(3 * gui::frame_time()));
  for (const float reach : {5.0f, 3.0f, 1.5f}) {
    painter.stroke_rect(rect.expanded(reach), {reach, theme::kAccent.with_alpha(18 + 26 * pulse)}, radius + reach);
  }
  gui::repaint();
}

bool round_button(std::string_view name, std::string_view tip, const gui::Icon& icon) {
  const gui::Canvas button = gui::canvas(name, {28, 28}, tip);
  gui::painter().frame(button.rect, {.fill = button.hovered ? theme::kHoverBackground : theme::kFaintBackground,
                                     .stroke = theme::kBorderStroke,
                                     .radius = 14});
  icon(button.painter, button.rect.shrunk(9), button.hovered ? theme::kText : theme::kMuted);
  return button.clicked;
}

void learn_links_ui(App& app) {
  const gui::Frame frame{.margin = {0, 8}};
  const gui::Scope strip = gui::panel("Learn", gui::Side::bottom, {.frame = frame, .separator = false});
  const gui::Scope row = gui::wrapping_row({.spacing = 8});
  const gui::Response card = gui::primary_button("Get More  →")
                                 .size(12.5f)
                                 .width(122)
                                 .height(28)
                                 .tip("Open the user guide: every feature, key and setting")
                                 .show();
  if (card.hovered) paint_glow(gui::foreground_painter(), card.rect, theme::kControlRadius);
  if (card.clicked) open_user_guide(app);
  if (round_button("Take the tour", "Take the guided tour", paint_tour_icon)) app.tour = {};
  if (round_button("About", "About QEB and the libraries it is built on", paint_info_icon)) app.windows.about = true;
}

}  // namespace

void scene_panel(App& app) {
  const gui::Scope panel = gui::panel("Scene", gui::Side::left, {.width = 232, .min_size = 96});
  learn_links_ui(app);
  gui::space(6);
  scene_header_ui(app.scene.items.size());
  gui::separator();
  const gui::Scope content = gui::scroll_area("layers");
  layers_ui(app);
  inspector_ui(app);
}

}  // namespace qeb::ui
