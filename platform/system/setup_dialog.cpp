/*
 * Shows a small window in which the user picks a resolution and windowed mode, then starts or
 * quits. SysRunSetupDialog makes the window, its OpenGL context and the ImGui state in that order,
 * then runs its own event and draw loop. A button, a close request or the quit flag ends the loop,
 * and everything is taken down in reverse. The choices live in locals and reach the result only
 * after Start, so it stays untouched whenever the function returns false.
 */
#include "platform/system/setup_dialog.h"

#include <algorithm>

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "platform/system/gl_context.h"
#include "platform/system/window.h"

namespace {

// The dialog is laid out in dialog units of an 8-point font: 426 x 70 of them.
constexpr float kUnitX = 1.5f;
constexpr float kUnitY = 1.625f;
// 426 units make 639 pixels; 70 units make 113.75, cut to 113.
constexpr int kDialogWidth = static_cast<int>(426 * kUnitX);
constexpr int kDialogHeight = static_cast<int>(70 * kUnitY);
// In pixels, not dialog units: placed at unit 145, the banner spans x from 217.5 to 488.5.
constexpr float kBannerWidth = 271;
constexpr float kBannerHeight = 55;

ImVec2 Units(float x, float y) { return ImVec2(x * kUnitX, y * kUnitY); }

// Our banner: a dusk gradient with the name set large over it.
void DrawBanner(ImVec2 at) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The draw list takes screen coordinates while `at` is relative to the window, so the window's
  // position is added.
  ImVec2 origin = ImGui::GetWindowPos();
  ImVec2 min(origin.x + at.x, origin.y + at.y);
  ImVec2 max(min.x + kBannerWidth, min.y + kBannerHeight);
  // The colours go clockwise from the upper left corner.
  draw->AddRectFilledMultiColor(min, max, IM_COL32(24, 16, 64, 255), IM_COL32(200, 40, 120, 255),
                                IM_COL32(250, 160, 40, 255), IM_COL32(12, 8, 32, 255));
  // Six slanted lines, 18 pixels apart, with alpha rising from 40 to 140.
  for (int i = 0; i < 6; ++i) {
    float x = min.x + 150 + i * 18;
    draw->AddLine(ImVec2(x, max.y), ImVec2(x + 30, min.y), IM_COL32(255, 255, 255, 40 + i * 20), 2.0f);
  }
  ImFont* font = ImGui::GetFont();
  draw->AddText(font, 40.0f, ImVec2(min.x + 12, min.y + 6), IM_COL32(255, 255, 255, 235), "vexa");
  draw->AddText(font, 13.0f, ImVec2(min.x + 14, min.y + 38), IM_COL32(255, 230, 200, 220), "show engine");
}

} // namespace

bool SysRunSetupDialog(const std::vector<std::string>& resolutions, int initialSelection,
                       const volatile std::sig_atomic_t& quitRequested, SetupDialogResult& result) {
  HWND window = SysCreateWindow(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDialogWidth, kDialogHeight, false);
  if (!window) return false;
  std::unique_ptr<GLContext> gl = GLContext::CreateForWindow(window);
  if (!gl) {
    SysDestroyWindow(window);
    return false;
  }
  SDL_Window* sdl = SysSdlWindow(window);
  SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // A null name keeps ImGui from writing its imgui.ini into the working directory.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().FrameBorderSize = 1.0f; // flat controls with a thin frame
  ImGui_ImplSDL2_InitForOpenGL(sdl, nullptr);
  ImGui_ImplOpenGL3_Init("#version 330");

  int selection = initialSelection;
  bool windowed = false;
  bool accepted = false;
  bool open = true;
  for (int frame = 0; open && !quitRequested; frame = std::min(frame + 1, 2)) { // counts no further than it needs
    // A click is only seen on a control ImGui drew the frame before, and a window's first frame draws none: input
    // waits in SDL's queue for the first two frames, or a quick click on the window as it appears would be lost.
    if (frame >= 2) {
      SDL_Event event;
      // The wait ends after 50 ms even without input, so a set quitRequested is noticed soon. With
      // a null pointer the event stays in the queue for the loop below.
      SDL_WaitEventTimeout(nullptr, 50);
      while (SDL_PollEvent(&event)) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_QUIT) open = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
      }
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // The one ImGui window covers the whole SDL window.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kDialogWidth, kDialogHeight));
    ImGui::Begin("setup", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);

    ImGui::SetCursorPos(Units(7, 7));
    ImGui::SetNextItemWidth(64 * kUnitX);
    // A selection outside the list, such as -1, shows an empty preview instead of indexing; Start
    // hands it back unchanged if nothing else was picked.
    const char* preview = selection >= 0 && selection < static_cast<int>(resolutions.size())
                              ? resolutions[selection].c_str()
                              : "";
    if (ImGui::BeginCombo("##resolution", preview)) {
      for (int i = 0; i < static_cast<int>(resolutions.size()); ++i)
        if (ImGui::Selectable(resolutions[i].c_str(), i == selection)) selection = i;
      ImGui::EndCombo();
    }

    ImGui::SetCursorPos(Units(76, 7));
    if (windowed) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    // The click is held until after the pop: flipping windowed at once would leave the push and
    // the pop unpaired.
    bool toggled = ImGui::Button("Window", Units(63, 13));
    if (windowed) ImGui::PopStyleColor();
    if (toggled) windowed = !windowed;

    ImGui::SetCursorPos(Units(7, 27));
    if (ImGui::Button("Start", Units(132, 13))) {
      accepted = true;
      open = false;
    }
    ImGui::SetCursorPos(Units(7, 49));
    if (ImGui::Button("Quit", Units(132, 13))) open = false;

    DrawBanner(Units(145, 7));
    ImGui::End();

    ImGui::Render();
    glViewport(0, 0, kDialogWidth, kDialogHeight);
    glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    gl->SwapBuffers();
  }

  // The OpenGL backend frees its objects while the context still exists, and the context goes
  // before the window it was made on.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  gl.reset();
  SysDestroyWindow(window);
  if (accepted) {
    result.Selection = selection;
    result.Windowed = windowed;
  }
  return accepted;
}
