#pragma once

#include "engine/object/Ref.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"
#include "interactables/ItemInteractable.h"

namespace OrsolinClone {

// A thing thrown hard along the view (a brick, a can). In the hand its impact sound is quiet, so a
// dropped one lands softly; once thrown it is loud and its impacts carry a noise of alertRange.
//
// Rules callers rely on:
// - A throw that would start inside geometry is refused with pReferences::InvalidX; the item stays
//   in the hand.
// - A thrown item leaves the hand through Message::ClearHoldingItemPlayerEvent.
// - Below height -10 it switches itself off, checked at once and then every 2 s.
class ThrowableItem : public ItemInteractable {
public:
    static constexpr float FallLimit = -10.0f;
    static constexpr float FallCheckSeconds = 2.0f;
    static constexpr const char* FallGuardTag = "Dontfallforever";
    static constexpr float QuietMin = 0.03f;
    static constexpr float QuietMax = 0.05f;

    float throwForceNow = 30;
    float alertRange = 20; // noise radius of every impact once thrown
    nh::Ref<ItemImpactSound> impact;

    void Equip() override;
    void Use() override;

    void Awake() override;

protected:
    void OnEnable() override;

private:
    void SetImpactVolume(float min, float max);
    nh::Routine FallGuard();
    nh::RoutineHandle fallGuard_;
};

} // namespace OrsolinClone
