// Text fields and the colour picker: the widgets that the toolkit edits for us.
#include <imgui.h>
#include <imgui_stdlib.h>

#include "gui/detail/control.h"
#include "gui/detail/interaction.h"
#include "gui/detail/toolkit.h"

namespace qeb::gui {
namespace {

constexpr float kUsualFieldWidth = 180;

Response draw_field(const WidgetOptions& options, std::string& text, int lines) {
  const float height = theme::kControlHeight + static_cast<float>(lines - 1) * line_height(theme::kBody);
  const float needed =
      std::min(options.width > 0 ? options.width : kUsualFieldWidth, std::max(flow().text_width(), 40.0f));
  const bool stretches = options.width == 0 && !flow().horizontal();
  const Rect rect = allocate_stretched({stretches ? std::max(flow().stretch_width(), needed) : needed, height}, needed);
  const Id id = make_id("field", options.text);
  Response response = edit_text(id, rect, text, lines > 1, false);
  response.finished &= key_pressed(Key::enter);
  if (text.empty()) {
    const Rect first_line = Rect::placed(rect.min, {rect.width(), theme::kControlHeight});
    painter().fitted_text(first_line.shrunk({ImGui::GetStyle().FramePadding.x, 0}), anchor::kLeft, options.placeholder,
                          theme::kMuted.faded(0.75f));
  }
  describe(id, response, options, text, true);
  return response;
}

bool colour_picker(Rgb8& rgb) {
  constexpr float kWidth = 220;
  constexpr ImGuiColorEditFlags kFlags = ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoSmallPreview |
                                         ImGuiColorEditFlags_NoOptions | ImGuiColorEditFlags_NoLabel |
                                         ImGuiColorEditFlags_DisplayHex;
  ImVec4 edited = to_im(Colour(rgb));
  ImGui::SetCursorScreenPos(to_im(flow().position()));
  ImGui::SetNextItemWidth(kWidth);
  const bool changed = ImGui::ColorPicker3("##picker", &edited.x, kFlags);
  allocate({kWidth, ImGui::GetItemRectSize().y});
  const auto channel = [](float value) { return static_cast<uint8_t>(IM_F32_TO_INT8_SAT(value)); };
  if (changed) rgb = {channel(edited.x), channel(edited.y), channel(edited.z)};
  return changed;
}

}  // namespace

Response edit_text(Id id, Rect rect, std::string& text, bool multiline, bool focus) {
  const std::string name = "##" + std::to_string(id);
  const ImGuiID toolkit_id = ImGui::GetID(name.c_str());
  const bool enabled = state().surroundings.enabled;
  bool& had_keyboard = remembered<bool>(make_id("keyboard", name));
  if (focus) {
    GImGui->NavActivateInputId = toolkit_id;
    GImGui->NavActivateFlags = ImGuiActivateFlags_PreferInput;
  }

  Response response = sense_hover(rect);
  ImGui::SetCursorScreenPos(to_im(rect.min));
  ImGui::BeginDisabled(!enabled);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      {ImGui::GetStyle().FramePadding.x, (theme::kControlHeight - ImGui::GetFontSize()) / 2});
  ImGui::SetNextItemWidth(rect.width());
  response.changed = multiline ? ImGui::InputTextMultiline(name.c_str(), &text, to_im(rect.size()))
                               : ImGui::InputText(name.c_str(), &text, focus ? ImGuiInputTextFlags_AutoSelectAll : 0);
  ImGui::PopStyleVar();
  ImGui::EndDisabled();

  response.held = GImGui->ActiveId == toolkit_id;
  response.finished = std::exchange(had_keyboard, response.held) && !response.held && !key_down(Key::escape);
  const Colour outline = response.held ? theme::kAccent : lit(response) ? theme::kHoverBorder : theme::kBorder;
  // A text area is a toolkit window of its own, which would cover an outline within it.
  painter().stroke_rect(rect.expanded(multiline ? 1.0f : 0.0f), {1, outline}, theme::kControlRadius);
  return response;
}

Widget text_field(std::string_view name, std::string& text) { return text_area(name, text, 1); }

Widget text_area(std::string_view name, std::string& text, int lines) {
  return {name, [&text, lines](const WidgetOptions& options) { return draw_field(options, text, lines); }};
}

Widget colour_field(std::string_view name, Rgb8& rgb) {
  return {name, [&rgb](const WidgetOptions& options) {
            const Id id = make_id("colour", options.text);
            Response response = control(id, allocate({44, theme::kControlHeight}), options);
            paint_control_box(response, rgb);
            if (std::exchange(response.clicked, false)) open_popup(id);
            if (auto picker = popup(id, options.text, response.rect, kDownwards)) response.changed = colour_picker(rgb);
            return response;
          }};
}

}  // namespace qeb::gui
