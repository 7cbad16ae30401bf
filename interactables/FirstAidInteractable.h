#pragma once

#include "engine/object/Ref.h"
#include "interactables/ItemInteractable.h"

namespace nh {
class AudioSource;
class Image;
} // namespace nh

namespace OrsolinClone {

class fpsHealth;

// A first-aid kit: health back to 100 and the bleeding stopped, a red flash over the screen, and the
// kit is used up. At full health (100 or more) it is refused; with no player health found it heals
// without that check.
class FirstAidInteractable : public ItemInteractable {
public:
    static constexpr const char* PromptGUID = "e4e55b7b-be1e-448a-b617-615ec23c9965";

    nh::Ref<nh::GameObject> canvas; // the full-screen heal overlay
    nh::Ref<nh::AudioSource> healingAudio;
    nh::Ref<nh::Image> healUi; // the first image in the overlay, taken at creation
    nh::Ref<fpsHealth> health; // the player's, taken at creation

    void Use() override;

    void Awake() override;

private:
    void Heal();
};

} // namespace OrsolinClone
