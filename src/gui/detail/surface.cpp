#include "gui/detail/surface.h"

#include <glm/common.hpp>

#include "gui/detail/toolkit.h"

namespace qeb::gui {
namespace {

// Larger than any window, so that a sheet can be moved after it was drawn.
constexpr Rect kUnclipped{{-16384, -16384}, {16384, 16384}};

struct SheetMemory {
  Vec2 content{0};
  bool measured = false;
};

Layer layer_of(const ImGuiWindow* window) {
  const auto found = state().layers.find(window->RootWindow->ID);
  return found == state().layers.end() ? Layer::panels : found->second;
}

// A sheet is laid out where its last size put it. When its size changes, so may its place.
void move_surface(Vec2 by) {
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (ImDrawVert& vertex : list.VtxBuffer) vertex.pos = {vertex.pos.x + by.x, vertex.pos.y + by.y};
  for (ImDrawCmd& command : list.CmdBuffer) {
    ImVec4& clip = command.ClipRect;
    clip = {clip.x + by.x, clip.y + by.y, clip.z + by.x, clip.w + by.y};
  }
}

}  // namespace

void begin_surface(Id id, Layer layer, Rect rect) {
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings;
  if (layer != Layer::windows && layer != Layer::modal) flags |= ImGuiWindowFlags_NoFocusOnAppearing;
  if (rect.empty()) flags |= ImGuiWindowFlags_NoInputs;
  ImGui::SetNextWindowPos(to_im(rect.min));
  ImGui::SetNextWindowSize(to_im(glm::max(rect.size(), Vec2(1))));
  ImGui::Begin(std::to_string(id).c_str(), nullptr, flags);
  ImGui::PushClipRect(to_im(kUnclipped.min), to_im(kUnclipped.max), false);
  ImGui::GetWindowDrawList()->_FringeScale = 1 / pixels_per_point();
  state().layers[ImGui::GetCurrentWindow()->ID] = layer;
}

void end_surface() {
  ImGui::PopClipRect();
  ImGui::End();
}

void stack_surfaces() { std::ranges::stable_sort(GImGui->Windows, {}, layer_of); }

bool pointer_on_this_surface() { return GImGui->HoveredWindow == GImGui->CurrentWindow; }

bool pointer_on_layer(Layer layer) { return GImGui->HoveredWindow && layer_of(GImGui->HoveredWindow) == layer; }

Rect clip_rect() {
  const ImRect& clip = GImGui->CurrentWindow->ClipRect;
  return {{clip.Min.x, clip.Min.y}, {clip.Max.x, clip.Max.y}};
}

void push_clip(Rect rect) { ImGui::PushClipRect(to_im(rect.min), to_im(rect.max), true); }

void pop_clip() { ImGui::PopClipRect(); }

struct Backing::Channels : ImDrawListSplitter {};

Backing::Backing() : channels_(std::make_shared<Channels>()) {
  channels_->Split(ImGui::GetWindowDrawList(), 2);
  channels_->SetCurrentChannel(ImGui::GetWindowDrawList(), 1);
}

void Backing::paint(const std::function<void(const Painter&)>& behind) const {
  channels_->SetCurrentChannel(ImGui::GetWindowDrawList(), 0);
  behind(painter());
  channels_->Merge(ImGui::GetWindowDrawList());
}

Scope sheet(Id id, std::string_view name, SheetOptions options) {
  SheetMemory& memory = remembered<SheetMemory>(id);
  const bool unmeasured = !std::exchange(memory.measured, true);
  if (options.width > 0) memory.content.x = options.width;

  const Vec2 margins = 2.0f * options.frame.margin;
  const Vec2 corner = glm::round(options.position(memory.content + margins));
  const Vec2 origin = corner + options.frame.margin;
  begin_surface(id, options.layer,
                options.layer == Layer::tooltip ? Rect{} : Rect::placed(corner, memory.content + margins));
  const auto restore = replace(state().surroundings, {.name = std::string(name), .id = id, .opacity = options.opacity});
  push_flow({.bounds = Rect::placed(origin, {memory.content.x, screen_rect().height() - margins.y}),
             .limit = origin.x + (options.width > 0 ? options.width : options.max_width - margins.x)});

  return Scope([=, &memory, backing = Backing()] {
    Vec2 content = glm::ceil(pop_flow().extent);
    if (options.width > 0) content.x = options.width;
    remember_measure(memory.content, content);
    backing.paint([&](const Painter& behind) { behind.frame(Rect::placed(corner, content + margins), options.frame); });

    const Rect rect = Rect::placed(glm::round(options.position(content + margins)), content + margins);
    if (rect.min != corner) move_surface(rect.min - corner);
    ImGuiWindow& window = *ImGui::GetCurrentWindow();
    window.OuterRectClipped = {to_im(rect.min), to_im(rect.max)};
    window.Hidden = unmeasured;
    state().sheet_hidden |= unmeasured;
    state().last_rect = rect;
    restore();
    end_surface();
  });
}

Vec2 kept_on_screen(Vec2 corner, Vec2 size) {
  constexpr float kEdgeGap = 4;
  return glm::max(glm::min(corner, screen_rect().max - size - kEdgeGap), Vec2(kEdgeGap));
}

Scope nest(Scope outer, Scope inner) {
  struct Both {
    Scope outer, inner;
  };
  auto both = std::make_shared<std::optional<Both>>(Both{std::move(outer), std::move(inner)});
  return Scope([both] { both->reset(); });
}

}  // namespace qeb::gui
