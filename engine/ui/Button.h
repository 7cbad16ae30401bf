#pragma once

#include "engine/reflect/SceneEvent.h"
#include "engine/ui/Selectable.h"

namespace nh {

// Runs its click list when clicked with the pointer or submitted while selected, if interactable.
class Button : public Selectable, public PointerClickHandler, public SubmitHandler {
public:
    SceneEvent onClick;

    // What a click does (also a named operation for scene events).
    void Press();
    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;
};

} // namespace nh
