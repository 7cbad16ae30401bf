#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/tween/Ease.h"

namespace nh {
class AudioSource;
class GameObject;
class Transform;
} // namespace nh

namespace OrsolinClone {

// A stand-alone revolver view model for trying the firing motion: the primary mouse button fires it
// (sound, flash, cylinder turn, the arm's kick and return), once per `rateOfFire`. No game item uses it.
class RevolverFirstPerson : public nh::Component {
public:
    nh::Ref<nh::Transform> arm, gunCylinder;
    nh::Ref<nh::GameObject> muzzleFlash;
    nh::Ref<nh::AudioSource> gunshotAudio;
    float rateOfFire = 1;
    nh::Ease ease = nh::Ease::OutQuad;
    float rotate = -60;
    float move = 0.2f;
    float returnTime = 0.2f;
    bool isBusy = false;

    void Update() override;
    void Fire();
};

} // namespace OrsolinClone
