/*
 * Draws Dear ImGui windows over the game's SDL and OpenGL window: developer panels that F1 shows
 * or hides, and a message that shows either way. Panels sit in one list for the whole process, so
 * they can be added before an overlay exists. ProcessEvent feeds input to ImGui and tells the
 * caller whether the overlay took it; Draw builds and renders one ImGui frame. Nothing is locked,
 * so calls belong on one thread.
 */
#include "app/DevOverlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>

#include "engine/base/Log.h"

namespace nh {

namespace {

struct Panel {
    int id;
    std::string name;
    std::function<void()> draw;
};

// Built on first use, so a panel can be added even from another file's static initialiser.
std::vector<Panel>& Panels() {
    static std::vector<Panel> panels;
    return panels;
}

int nextPanelId = 1;

} // namespace

// Ids start at 1 and aren't reused after a removal, so an old id can't remove a newer panel.
int DevOverlay::AddPanel(std::string name, std::function<void()> draw) {
    Panels().push_back({nextPanelId, std::move(name), std::move(draw)});
    return nextPanelId++;
}

void DevOverlay::RemovePanel(int id) {
    std::erase_if(Panels(), [id](const Panel& p) { return p.id == id; });
}

DevOverlay::DevOverlay(SDL_Window* window, void* glContext) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // no imgui.ini left in the working folder
    ImGui::StyleColorsDark();
    started_ = ImGui_ImplSDL2_InitForOpenGL(window, glContext) && ImGui_ImplOpenGL3_Init("#version 330");
    if (!started_) Log::Warning("The developer overlay couldn't start; it stays off");
}

DevOverlay::~DevOverlay() {
    // The backends keep their state in the ImGui context, so they shut down before it is
    // destroyed.
    if (started_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
}

bool DevOverlay::ProcessEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1 && !event.key.repeat) {
        visible_ = !visible_;
        // The overlay is used with the pointer: play may have captured it for mouse look, so it is
        // freed while the overlay shows and captured again after.
        if (visible_) {
            // Both states are read before the calls below change them; hiding the overlay restores
            // only what was set.
            pointerWasCaptured_ = SDL_GetRelativeMouseMode() == SDL_TRUE;
            pointerWasHidden_ = SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE;
            SDL_SetRelativeMouseMode(SDL_FALSE);
            SDL_ShowCursor(SDL_ENABLE);
        } else {
            if (pointerWasCaptured_) SDL_SetRelativeMouseMode(SDL_TRUE);
            if (pointerWasHidden_) SDL_ShowCursor(SDL_DISABLE);
        }
        return true;
    }
    if (!started_ || !visible_) return false;
    // ImGui sees each event while the overlay shows, but one is withheld from the game only if
    // ImGui wants that device: a click beside the panels still reaches play.
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    const bool mouse = event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                       event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL;
    const bool keys = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
    return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

// Replaces any earlier message; an empty text takes it down.
void DevOverlay::ShowMessage(std::string title, std::string text) {
    messageTitle_ = std::move(title);
    message_ = std::move(text);
}

void DevOverlay::Draw() {
    if (!started_ || (!visible_ && message_.empty())) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (!message_.empty()) {
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        // The pivot of 0.5 centres the window: at 1280x720 its middle is at 640,360. Its width is
        // 1024, and height 0 fits the text.
        ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(size.x * 0.8f, 0), ImGuiCond_Always);
        ImGui::Begin(messageTitle_.c_str(), nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
        // Passed through "%s" so that a percent sign in the message isn't read as a format.
        ImGui::TextWrapped("%s", message_.c_str());
        ImGui::End();
    }
    if (visible_) {
        ImGui::Begin("nighthouse");
        ImGui::Text("%.1f frames a second", static_cast<double>(ImGui::GetIO().Framerate));
        ImGui::End();
        // A draw function must not add or remove panels, as that would change the list during this
        // loop.
        for (const Panel& panel : Panels()) {
            if (ImGui::Begin(panel.name.c_str())) panel.draw();
            // ImGui needs End after each Begin, even when Begin returns false for a collapsed
            // panel.
            ImGui::End();
        }
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace nh
