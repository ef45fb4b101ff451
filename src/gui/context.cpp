#include "gui/context.h"

#include "base/panic.h"
#include "gui/detail/interaction.h"
#include "gui/detail/surface.h"
#include "gui/detail/toolkit.h"

namespace qeb::gui {
namespace {

constexpr float kFirstStepSeconds = 1.0f / 60;
constexpr double kCaretBlinkSeconds = 0.2;

State* running = nullptr;

// The toolkit draws only text fields and the colour picker; all else takes the theme directly.
void apply_theme(ImGuiStyle& style) {
  style.WindowPadding = {0, 0};
  style.WindowMinSize = {1, 1};
  style.WindowBorderSize = style.ChildBorderSize = 0;
  style.FramePadding = {8, 4.5f};
  style.FrameRounding = style.ScrollbarRounding = theme::kControlRadius;
  style.ScrollbarSize = 10;
  style.ItemSpacing = to_im(theme::kItemSpacing);
  style.AntiAliasedLinesUseTex = false;
  style.CircleTessellationMaxError = 0.1f;
  const std::pair<ImGuiCol, Colour> colours[] = {
      {ImGuiCol_Text, theme::kText},
      {ImGuiCol_TextDisabled, theme::kMuted},
      {ImGuiCol_TextSelectedBg, theme::kSelection},
      {ImGuiCol_FrameBg, theme::kDeepBackground},
      {ImGuiCol_Border, theme::kBorder},
      {ImGuiCol_ScrollbarBg, {}},
      {ImGuiCol_ScrollbarGrab, theme::kHoverBackground},
      {ImGuiCol_NavHighlight, {}},
  };
  for (const auto& [role, colour] : colours) style.Colors[role] = to_im(colour);
}

void connect_toolkit(ImGuiIO& io, State& gui) {
  io.IniFilename = nullptr;
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  const std::pair<ImGuiKey, Key> keys[] = {
      {ImGuiKey_Tab, Key::tab},
      {ImGuiKey_LeftArrow, Key::left},
      {ImGuiKey_RightArrow, Key::right},
      {ImGuiKey_UpArrow, Key::up},
      {ImGuiKey_DownArrow, Key::down},
      {ImGuiKey_PageUp, Key::page_up},
      {ImGuiKey_PageDown, Key::page_down},
      {ImGuiKey_Home, Key::home},
      {ImGuiKey_End, Key::end},
      {ImGuiKey_Insert, Key::insert},
      {ImGuiKey_Delete, Key::erase},
      {ImGuiKey_Backspace, Key::backspace},
      {ImGuiKey_Space, Key::space},
      {ImGuiKey_Enter, Key::enter},
      {ImGuiKey_Escape, Key::escape},
      {ImGuiKey_A, character_key('A')},
      {ImGuiKey_C, character_key('C')},
      {ImGuiKey_V, character_key('V')},
      {ImGuiKey_X, character_key('X')},
      {ImGuiKey_Y, character_key('Y')},
      {ImGuiKey_Z, character_key('Z')},
  };
  for (const auto& [theirs, ours] : keys) io.KeyMap[theirs] = static_cast<int>(ours);
  io.ClipboardUserData = &gui;
  io.SetClipboardTextFn = [](void* user, const char* text) { static_cast<State*>(user)->platform.set_clipboard(text); };
  io.GetClipboardTextFn = [](void* user) {
    State& owner = *static_cast<State*>(user);
    owner.clipboard = owner.platform.clipboard();
    return owner.clipboard.c_str();
  };
}

void begin_frame(State& gui, const FrameInput& input) {
  const bool first = gui.step == 0;
  gui.step = first ? kFirstStepSeconds : std::max(static_cast<float>(input.time - gui.frame.time), 1e-6f);
  gui.frame = input;
  gui.id_uses.clear();

  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = to_im(input.size);
  io.DisplayFramebufferScale = {input.pixels_per_point, input.pixels_per_point};
  io.DeltaTime = gui.step;
  gui.glyphs.prepare(*io.Fonts, input.pixels_per_point);
  gui.output = {.images = {gui.glyphs.atlas()}, .repaint_after = std::numeric_limits<double>::infinity()};
  read_events();
  ImGui::NewFrame();
  dismiss_popups();

  begin_surface(make_id("panels", ""), Layer::panels, screen_rect());
  push_flow({.bounds = screen_rect(), .limit = input.size.x});
}

void end_frame(State& gui) {
  draw_hover_text();
  drop_orphaned_popups();
  pop_flow();
  end_surface();
  stack_surfaces();
  if (ImGui::GetMouseCursor() == ImGuiMouseCursor_TextInput) gui.output.cursor = Cursor::text;
  ImGui::Render();

  // A panel's edge is written once it is let go.
  if (!gui.gesture.active) gui.layout.save();
  if (typing()) repaint_after(kCaretBlinkSeconds);
  if (!gui.output.layout_settled || !gui.events.empty() || gui.glyphs.full()) repaint();
  gui.output.shapes = ImGui::GetDrawData();
  gui.output.atlas_version = gui.glyphs.version();
}

}  // namespace

State& state() {
  if (!running) panic("the interface was used outside a frame");
  return *running;
}

Id make_id(std::string_view kind, std::string_view name) {
  constexpr Id kOddMixer = 0x9e3779b97f4a7c15;
  const std::hash<std::string_view> hash;
  const Id named = (state().surroundings.id * kOddMixer + hash(kind)) * kOddMixer + hash(name);
  return named + state().id_uses[named]++;
}

void record(Item item) {
  State& gui = state();
  if (!gui.records_items) return;
  item.container = gui.surroundings.name;
  item.clip = clip_rect().intersected(screen_rect());
  item.enabled &= gui.surroundings.enabled;
  gui.output.items.push_back(std::move(item));
}

Context::Context(Platform& platform) : state_(std::make_unique<State>(platform)) {
  state_->toolkit = ImGui::CreateContext();
  ImGui::SetCurrentContext(state_->toolkit);
  connect_toolkit(ImGui::GetIO(), *state_);
  apply_theme(ImGui::GetStyle());
}

Context::~Context() { ImGui::DestroyContext(state_->toolkit); }

void Context::push(Event event) { state_->events.push(std::move(event)); }

bool Context::has_queued_events() const { return !state_->events.empty(); }

void Context::record_items() { state_->records_items = true; }

void Context::keep_layout_in(const std::filesystem::path& file) { state_->layout = LayoutMemory::read(file); }

const FrameOutput& Context::run_frame(const FrameInput& input, const std::function<void()>& build) {
  const Scope current(replace(running, state_.get()));
  ImGui::SetCurrentContext(state_->toolkit);
  begin_frame(*state_, input);
  build();
  end_frame(*state_);
  return state_->output;
}

}  // namespace qeb::gui
