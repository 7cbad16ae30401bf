/*
 * Runs the avatar in two loops that share moveSpeed: Update pumps and drains it once a frame and
 * writes the percentage, while FixedUpdate turns it and the axes into the body's velocity and the
 * animator's direction. Both return early unless alive and InputToggle are set, and alive starts
 * false, so Alive has to be called before the avatar can move. Death and Alive return when their
 * state already holds, so repeated kill events count once.
 */
#include "world/maze/Mirel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/tables/InputNames.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics2D.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "world/maze/ZuvKiller.h"

NH_REGISTER(Mirel, "Mirel")
    .Field("InputToggle", &Mirel::InputToggle)
    .Field("moveSpeed", &Mirel::moveSpeed)
    .Field("increaseSpeedRate", &Mirel::increaseSpeedRate)
    .Field("drainSpeedRate", &Mirel::drainSpeedRate)
    .Field("speedMinMax", &Mirel::speedMinMax)
    .Field("speedUi", &Mirel::speedUi)
    .Field("deathAudio", &Mirel::deathAudio)
    .Op("Death", &Mirel::Death)
    .Op("Alive", &Mirel::Alive);

// The gain is measured against the minimum, not against the range: with {100, 200} a speed of 150
// gives 50, and with {100, 300} the full 300 gives 200.
int Mirel::SpeedPercent(float speed, nh::Vector2 minMax) {
    // A minimum of 0 or less would divide by it: such a speed shows no gain.
    if (!(minMax.x > 0) || !std::isfinite(speed)) return 0;
    // nearbyint rounds in the default mode, to the nearest with halves to even.
    return static_cast<int>(std::nearbyint((speed - minMax.x) / minMax.x * 100.0f));
}

// With the default rates and a 0.02 s frame, a press at 100 gives 100 + 10 - 0.2 = 109.8; without
// a press 99.8 is raised back to 100.
float Mirel::NextSpeed(float speed, bool pressed, float increase, float drainPerSecond, float dt, nh::Vector2 minMax) {
    if (pressed) speed += increase;
    speed -= drainPerSecond * dt;
    // std::clamp needs its upper bound not to be below the lower one. The max ensures that when
    // speedMinMax is reversed, and the speed then stays at x.
    return std::clamp(speed, minMax.x, std::max(minMax.x, minMax.y));
}

// Touch axes of 0.05 become 0.5, and 0.1 or more becomes full. A full axis at speed 100 with a
// 0.02 s step gives 100 * 0.02 * 0.8 = 1.6.
nh::Vector2 Mirel::StepVelocity(nh::Vector2 axes, float speed, float step, bool touchControls) {
    if (touchControls) {
        axes.x = std::clamp(axes.x * 10.0f, -1.0f, 1.0f);
        axes.y = std::clamp(axes.y * 10.0f, -1.0f, 1.0f);
    }
    return nh::Vector2{axes.x * speed * step, axes.y * speed * step} * 0.8f;
}

// The event is static and outlives this component, so the subscription is kept in killed_ and
// dropped in OnDisable.
void Mirel::OnEnable() { killed_ = ZuvKiller::KillPlayerEvent.Subscribe(this, &Mirel::Death); }

void Mirel::OnDisable() { killed_.Reset(); }

void Mirel::Start() {
    reInput = nh::InputSystem::Of(world()).GetPlayer(0);
    FindReferences();
}

// Fills only the references that are still empty. Death and Alive call it too, so they work even
// when Start has not run yet.
void Mirel::FindReferences() {
    if (!animator) animator = GetComponent<nh::Animator>();
    if (!animator) animator = GetComponentInChildren<nh::Animator>(true);
    if (!rigidbody2d) rigidbody2d = GetComponent<nh::Rigidbody2D>();
    if (!collider) collider = GetComponent<nh::Collider2D>();
}

void Mirel::Death() {
    if (!alive) return;
    alive = false;
    FindReferences();
    // FixedUpdate writes no velocity while the avatar is dead, so without this the body would keep
    // its last one.
    if (nh::Rigidbody2D* body = rigidbody2d.Get()) body->SetVelocity(nh::Vector2::zero());
    if (nh::AudioSource* sound = deathAudio.Get()) sound->Play();
    if (nh::Animator* anim = animator.Get()) anim->Play("Death", 0, 0);
    // The killer's trigger sees the avatar again only once it lives.
    if (nh::Collider2D* own = collider.Get()) own->SetEnabled(false);
}

void Mirel::Alive() {
    if (alive) return;
    alive = true;
    FindReferences();
    if (nh::Animator* anim = animator.Get()) anim->Play("Alive", 0, 0);
    if (nh::Collider2D* own = collider.Get()) own->SetEnabled(true);
}

void Mirel::Update() {
    if (!alive || !InputToggle) return;
    const bool pressed =
        reInput && (reInput->GetButtonDown(InputNames::Action) || reInput->GetButtonDown(InputNames::Jump));
    moveSpeed = NextSpeed(moveSpeed, pressed, increaseSpeedRate, drainSpeedRate, nh::Time::deltaTime(), speedMinMax);
    if (nh::TextMesh* text = speedUi.Get()) {
        std::string shown = Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(SpeedEntry);
        const std::string percent = std::to_string(SpeedPercent(moveSpeed, speedMinMax));
        // The 3 is the length of "{0}". A text without the placeholder is shown unchanged, and an
        // empty one is replaced by the bare number.
        if (const size_t at = shown.find("{0}"); at != std::string::npos)
            shown.replace(at, 3, percent);
        else if (shown.empty())
            shown = percent;
        text->text = shown;
    }
}

void Mirel::FixedUpdate() {
    if (!alive || !InputToggle) return;
    const nh::Vector2 axes =
        reInput ? nh::Vector2{reInput->GetAxis(InputNames::HorizontalMove), reInput->GetAxis(InputNames::VerticalMove)}
                : nh::Vector2::zero();
    const nh::Vector2 velocity =
        StepVelocity(axes, moveSpeed, nh::Time::fixedDeltaTime(), MobileController::isTouchControls);
    if (nh::Rigidbody2D* body = rigidbody2d.Get()) body->SetVelocity(velocity);
    if (nh::Animator* anim = animator.Get()) {
        anim->SetFloat("DirX", velocity.x);
        anim->SetFloat("DirY", velocity.y);
    }
}
