#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class GameObject;
}

namespace OrsolinClone {

// The look-at interaction, declared ahead of its behaviour: this holds only what the mode machine
// switches (the look-at state, the HUD canvas, the examine text and the zoom switch). The look ray,
// prompts, crosshair and buttons come with the look-at interaction itself, which replaces these
// bodies.
class InteractionSystem : public nh::Component {
public:
    enum class States { CanInteract = 0, CanNotInteract = 1, ReadDocument = 2 };

    bool canZoom = true;
    bool canInteract = true;
    nh::Ref<nh::GameObject> canvas; // the HUD canvas of the current look

    void ChangeState(States next) {
        state_ = next;
        if (next == States::CanInteract) canInteract = true;
        if (next == States::CanNotInteract) canInteract = false;
    }
    States state() const { return state_; }

    void UiCanvasToggle(bool visible);
    bool IsUICanvasActive() const;

    const std::string& UiExamineText() const { return examineText_; }
    void SetUiExamineText(std::string text) { examineText_ = std::move(text); }

private:
    States state_ = States::CanNotInteract;
    bool canvasShown_ = true; // stands in for the canvas while the scene gives none
    std::string examineText_;
};

inline void InteractionSystem::UiCanvasToggle(bool visible) {
    canvasShown_ = visible;
    if (nh::GameObject* go = canvas.Get()) go->SetActive(visible);
}

inline bool InteractionSystem::IsUICanvasActive() const {
    if (nh::GameObject* go = canvas.Get()) return go->activeInHierarchy();
    return canvasShown_;
}

} // namespace OrsolinClone
