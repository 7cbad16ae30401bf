/*
 * Acts out a shot with tweens and delayed calls: Update polls the mouse, and Fire starts sound,
 * flash, cylinder turn and arm kick at once, with isBusy refusing another shot until rateOfFire
 * has passed. The callbacks hold nh::Ref handles and look them up again, since their target may be
 * gone by then.
 */
#include "interactables/RevolverFirstPerson.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

namespace OrsolinClone {

NH_REGISTER(RevolverFirstPerson, "RevolverFirstPerson")
    .Field("arm", &RevolverFirstPerson::arm)
    .Field("gunCylinder", &RevolverFirstPerson::gunCylinder)
    .Field("muzzleFlash", &RevolverFirstPerson::muzzleFlash)
    .Field("gunshotAudio", &RevolverFirstPerson::gunshotAudio)
    .Field("rateOfFire", &RevolverFirstPerson::rateOfFire)
    .Field("ease", &RevolverFirstPerson::ease)
    .Field("rotate", &RevolverFirstPerson::rotate)
    .Field("move", &RevolverFirstPerson::move)
    .Field("returnTime", &RevolverFirstPerson::returnTime);

namespace {
constexpr float FlashSeconds = 0.1f;
constexpr float TurnSeconds = 0.3f;
constexpr float KickSeconds = 0.05f;
constexpr float RestPitch = 6;
} // namespace

void RevolverFirstPerson::Update() {
    nh::World* world = &gameObject().world();
    if (world && nh::InputSystem::Of(*world).GetMouseButtonDown(0)) Fire();
}

void RevolverFirstPerson::Fire() {
    if (isBusy) return;
    isBusy = true;
    if (nh::AudioSource* shot = gunshotAudio.Get()) shot->Play();
    if (nh::GameObject* flash = muzzleFlash.Get()) {
        flash->SetActive(true);
        nh::Ref<nh::GameObject> shown(flash);
        nh::Scheduler::CallDelayed(FlashSeconds, [shown] {
            if (nh::GameObject* f = shown.Get()) f->SetActive(false);
        });
    }
    // The turn is relative, so each shot adds -60 degrees to the current angle and six shots
    // complete a circle.
    if (nh::Transform* cylinder = gunCylinder.Get())
        nh::TweenLocalRotate(*cylinder, {0, 0, -60}, TurnSeconds, nh::RotateMode::FastBeyond360).SetRelative();
    if (nh::Transform* hand = arm.Get()) {
        // Position moves by an offset while rotation goes to an absolute angle: with the defaults
        // the arm moves -0.2 and then +0.2 along z, and pitches to -60 before settling at
        // RestPitch, 6. The whole motion takes 0.05 + 0.2 = 0.25 s, well inside the default
        // rateOfFire of 1.
        nh::TweenLocalMove(*hand, {0, 0, -move}, KickSeconds).SetRelative();
        nh::Ref<RevolverFirstPerson> self(this);
        nh::TweenLocalRotate(*hand, {rotate, 0, 0}, KickSeconds).OnComplete([self] {
            RevolverFirstPerson* model = self.Get();
            nh::Transform* h = model ? model->arm.Get() : nullptr;
            if (!h) return;
            nh::TweenLocalRotate(*h, {RestPitch, 0, 0}, model->returnTime).SetEase(model->ease);
            nh::TweenLocalMove(*h, {0, 0, model->move}, model->returnTime).SetRelative().SetEase(model->ease);
        });
    }
    nh::Ref<RevolverFirstPerson> self(this);
    // rateOfFire is a delay in seconds, so a larger value means slower fire.
    nh::Scheduler::CallDelayed(rateOfFire, [self] {
        if (RevolverFirstPerson* model = self.Get()) model->isBusy = false;
    });
}

} // namespace OrsolinClone
