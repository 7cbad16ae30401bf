#pragma once

#include <string>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Ref.h"
#include "interactables/Interactable.h"

class AudioSourceRandom;

namespace OrsolinClone {

// A drawer or cupboard door that opens and closes by a tween, and may be locked.
class CabinetsInteractable : public Interactable {
public:
    static constexpr const char* LockedGUID = "2f46c21c-db71-4c1f-97bb-643b19383205";

    bool isOpen = false;
    bool isLocked = false;
    nh::Vector3 openLocalPos; // added to the local position by opening
    nh::Vector3 openLocalRot; // degrees, added to the local rotation by opening
    float duration = 0.5f;    // of the tweens, and of the busy time
    nh::Ref<AudioSourceRandom> openAudioSource, closeAudioSource;
    std::string openStr = "Open", closeStr = "Close";
    std::string openStrGUID, closeStrGUID;
    std::string returnStrGUID;      // authored; not used
    std::string returnStr = "Open"; // the prompt to come back to after the locked text
    bool canClose = true;
    nh::Vector3 originalPos;
    nh::Quaternion originalRot;
    nh::Ref<nh::Transform> movingPart; // the part that moves: this component's own transform
    bool isBusy = false;

    void Interact() override;
    // Unlocks and interacts at once, so the cabinet opens.
    void unlock();
    void UpdateTranslation() override;
    bool HasGUID() const override;

    void Awake() override;

private:
    void Open();
    void Close();
    void SetPrompt(const std::string& guid);
};

} // namespace OrsolinClone
