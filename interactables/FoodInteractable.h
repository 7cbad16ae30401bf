#pragma once

#include "engine/object/Ref.h"
#include "interactables/ItemInteractable.h"

namespace nh {
class AudioSource;
}

namespace OrsolinClone {

// Food for the Hard difficulty's energy stat; on the other difficulties it switches itself off at
// creation. Refused while energy is 99.5 or more; eaten, it is used up. With no survival manager the
// stat counts as not full and the food is eaten (its event then reaches nobody).
class FoodInteractable : public ItemInteractable {
public:
    static constexpr const char* PromptGUID = "427f55bb-9b10-4886-9f5e-046bfc3168d5";
    static constexpr float FullAt = 99.5f;

    float EnergyRecoverAmount = 25;
    nh::Ref<nh::AudioSource> eatAudio; // for scene events; no code plays it

    void Use() override;

    void Awake() override;
};

} // namespace OrsolinClone
