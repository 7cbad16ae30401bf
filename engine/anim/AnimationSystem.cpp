#include "engine/anim/AnimationSystem.h"

#include <functional>
#include <memory>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/object/World.h"

namespace nh {
namespace {
// Lives in the world's hooks: when the world goes, the lists are dropped with it.
struct WorldToken {
    std::function<void()> onGone;
    ~WorldToken() {
        if (onGone) onGone();
    }
};
} // namespace

AnimationSystem& AnimationSystem::Get() {
    static AnimationSystem system;
    return system;
}

void AnimationSystem::Register(Animator& animator) {
    EnsureHooked();
    animators_.emplace_back(animator);
}

void AnimationSystem::Register(Animation& player) {
    EnsureHooked();
    players_.emplace_back(player);
}

void AnimationSystem::Run(bool physics) {
    const Clocks& c = World::Current().clocks();
    const size_t count = animators_.size();
    bool stale = false;
    for (size_t i = 0; i < count; ++i) {
        Animator* a = animators_[i].Get();
        if (!a) {
            stale = true;
            continue;
        }
        if (!a->isActiveAndEnabled() || (a->updateMode == AnimatorUpdateMode::AnimatePhysics) != physics) continue;
        if (a->cullingMode == AnimatorCullingMode::CullCompletely && !a->visible()) continue;
        const float dt = physics                                                ? c.fixedDeltaTime
                         : a->updateMode == AnimatorUpdateMode::UnscaledTime ? c.unscaledDeltaTime
                                                                             : c.deltaTime;
        a->Step(dt);
    }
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
}

void AnimationSystem::EnsureHooked() {
    World* world = World::CurrentOrNull();
    if (!world || (world == hooked_ && !token_.expired())) return;
    auto token = std::make_shared<WorldToken>();
    token->onGone = [this] {
        animators_.clear();
        players_.clear();
        hooked_ = nullptr;
    };
    token_ = token;
    hooked_ = world;
    world->AddHook(FramePhase::Animation, [this, token] { Run(false); });
    world->AddHook(FramePhase::PhysicsSimulate, [this, token] { Run(true); }, -500);
}

} // namespace nh
