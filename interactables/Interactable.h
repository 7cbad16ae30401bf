#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/render/Renderer.h"

namespace OrsolinClone {

// Everything the player can aim at and act on. The look-at interaction reads the prompt, the reach and
// the centre point of its target and calls the hooks below through the virtual table, so an override
// always takes effect.
class Interactable : public nh::Component {
public:
    bool isMoveInteractable = false; // mirrors a movable's lock: the touch overlay shows grab, not action
    float InteractionDist = 2;       // reach, metres, from the camera position to CenterPt
    std::string InteractionString;   // the prompt shown now, already translated
    std::string InteractionStringGUID;
    nh::Ref<nh::Renderer> renderer; // found on this object the first time CenterPt is read
    bool OverrideSelfUseItem = false;
    bool ignoreCentrePoint = false; // set by the ladder; nothing reads it

    // Re-translates the prompt; a handler of Message.UpdateTranslations while the component lives.
    virtual void UpdateTranslation();
    virtual void UpdateFSM() {}
    // Puts an object that fell through the world (height -500 or below) back at the origin.
    virtual void CheckFloatingPointLimitation();
    // Content check: every non-empty prompt has its GUID.
    virtual bool HasGUID() const { return !InteractionStringGUID.empty() || InteractionString.empty(); }
    virtual void Interact() {}
    virtual void Release() {}
    // Runs every frame while aimed at, just before the prompt is shown, so the prompt can be rewritten.
    virtual void DisplayCheck() {}

    // The centre of the renderer's bounds, or the object's position when it has no renderer.
    nh::Vector3 CenterPt() {
        if (!rendererLooked_) {
            rendererLooked_ = true;
            if (!renderer) renderer = gameObject().GetComponent<nh::Renderer>();
        }
        if (nh::Renderer* r = renderer.Get()) return r->bounds().center;
        return transform().position();
    }
    // Whether CenterPt lies within InteractionDist of `from` (the camera position).
    bool WithinReach(nh::Vector3 from) { return (CenterPt() - from).magnitude() <= InteractionDist; }

    // Subclasses that override these call the base first.
    void Awake() override;
    void OnDestroy() override;

private:
    bool rendererLooked_ = false;
};

} // namespace OrsolinClone
