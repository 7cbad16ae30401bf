/*
 * Drives the animation components from hooks on the world's frame phases and holds them through
 * Refs, so a destroyed component shows up as a null entry. Run steps animators first, then clip
 * players, then look-at IKs, since an IK has to work on bones that are already posed. RestoreIKs
 * undoes the IKs in the input phase.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/object/World.h"

namespace nh {

AnimationSystem::AnimationSystem(World& world) {
    world.AddHook(FramePhase::Animation, [this] { Run(false); });
    world.AddHook(
        FramePhase::PhysicsSimulate, [this] { Run(true); }, -500);
    world.AddHook(
        FramePhase::Input, [this] { RestoreIKs(); }, 1000);
}

void AnimationSystem::Register(Animator& animator) { animators_.emplace_back(animator); }

void AnimationSystem::Register(Animation& player) { players_.emplace_back(player); }

void AnimationSystem::Register(LookAtIK& ik) {
    // Registering the same IK again is ignored; a second entry would solve it twice in a run.
    for (const Ref<LookAtIK>& r : iks_)
        if (r.Get() == &ik) return;
    iks_.emplace_back(ik);
}

void AnimationSystem::RestoreIKs() {
    for (const Ref<LookAtIK>& r : iks_)
        if (LookAtIK* ik = r.Get()) ik->Restore();
}

void AnimationSystem::Run(bool physics) {
    const Clocks& c = World::Current().clocks();
    // The count is taken up front and entries are read by index: a Step may register new
    // animators, which can reallocate the vector, and those wait for the next run.
    const size_t count = animators_.size();
    bool stale = false;
    for (size_t i = 0; i < count; ++i) {
        Animator* a = animators_[i].Get();
        if (!a) {
            stale = true;
            continue;
        }
        // The update mode decides which of the two passes steps an animator, so none is stepped by
        // both.
        if (!a->isActiveAndEnabled() || (a->updateMode == AnimatorUpdateMode::AnimatePhysics) != physics) continue;
        if (a->cullingMode == AnimatorCullingMode::CullCompletely && !a->visible()) continue;
        const float dt = physics                                             ? c.fixedDeltaTime
                         : a->updateMode == AnimatorUpdateMode::UnscaledTime ? c.unscaledDeltaTime
                                                                             : c.deltaTime;
        a->Step(dt);
    }
    // Dead entries go only after the loop, so indices stay put while it runs.
    if (stale) std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    if (physics) return;
    const size_t players = players_.size();
    stale = false;
    for (size_t i = 0; i < players; ++i) {
        Animation* p = players_[i].Get();
        if (!p) {
            stale = true;
            continue;
        }
        if (p->isActiveAndEnabled()) p->Step(c.deltaTime);
    }
    if (stale) std::erase_if(players_, [](const Ref<Animation>& r) { return !r; });
    stale = false;
    for (size_t i = 0; i < iks_.size(); ++i) {
        LookAtIK* ik = iks_[i].Get();
        if (!ik) {
            stale = true;
            continue;
        }
        if (ik->isActiveAndEnabled()) ik->Solve();
    }
    if (stale) std::erase_if(iks_, [](const Ref<LookAtIK>& r) { return !r; });
}

} // namespace nh
