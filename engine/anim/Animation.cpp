/*
 * Plays named clips on the bones below a game object and blends the ones that carry weight into a
 * single pose. AddClip stores a state and binds its bones with their rest pose; Play, CrossFade
 * and Stop only change the enabled flag, weight, time and fade of the states; Step then advances
 * them and writes the transforms. states_ and fades_ run in parallel, so entry i of one belongs to
 * entry i of the other and both must grow together. bones_ is shared by the clips, with one entry
 * for each bone name found.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/BonePose.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

void Animation::Awake() {
    AnimationSystem::Of(World::Current()).Register(*this);
    if (clipsFrom.empty()) return;
    std::string error;
    const std::shared_ptr<const AnimatorController> controller = AnimatorController::Load(clipsFrom, error);
    if (!controller) {
        Log::Error("Animation on \"", gameObject().name(), "\": ", error);
        return;
    }
    if (controller->layers.empty()) return;
    for (const AnimatorStateDef& state : controller->layers[0].states) AddClip(state.name, state.motion, state.loop);
}

void Animation::OnEnable() {
    // GetState is asked first so that an unknown default clip is skipped without Play's warning.
    if (playAutomatically && !defaultClip.empty() && GetState(defaultClip)) Play(defaultClip);
}

void Animation::AddClip(std::string name, AnimationMotion motion, bool loop) {
    // The negated test catches NaN as well. Stored clips thus have a positive length, which
    // normalizedTime divides by.
    if (!(motion.length > 0)) motion.length = 1e-3f;
    Bind(motion);
    // Adding a name again replaces the motion and loop flag in place; time, weight, speed and a
    // running fade carry on.
    if (AnimationState* existing = GetState(name)) {
        existing->motion = std::move(motion);
        existing->loop = loop;
        return;
    }
    AnimationState state;
    state.name = std::move(name);
    state.motion = std::move(motion);
    state.loop = loop;
    states_.push_back(std::move(state));
    fades_.emplace_back();
}

void Animation::Bind(const AnimationMotion& motion) {
    for (const auto& track : motion.bones) {
        // A bone bound by an earlier clip keeps its first rest pose, since by now a playing clip
        // may have moved the transform.
        if (std::any_of(bones_.begin(), bones_.end(), [&](const BoneBinding& b) { return b.name == track.bone; }))
            continue;
        std::vector<Transform*> stack{&transform()};
        Transform* found = nullptr;
        while (!stack.empty() && !found) {
            Transform* t = stack.back();
            stack.pop_back();
            if (t != &transform() && t->gameObject().name() == track.bone) found = t;
            // Children go on the stack in reverse, so the first child is popped first and the
            // search is depth-first in sibling order; the first match wins.
            for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
        }
        if (!found) {
            Log::Warning("Animation on \"", gameObject().name(), "\": no bone named \"", track.bone, "\" below it");
            continue;
        }
        bones_.push_back(
            {track.bone, Ref<Transform>(found), found->localPosition(), found->localRotation(), found->localScale()});
    }
}

AnimationState* Animation::GetState(std::string_view name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animation::Play(std::string_view name) {
    AnimationState* target = GetState(name);
    if (!target) {
        Log::Warning("Animation on \"", gameObject().name(), "\": no clip named \"", name, "\"");
        return false;
    }
    for (size_t i = 0; i < states_.size(); ++i) {
        states_[i].enabled = &states_[i] == target;
        states_[i].weight = states_[i].enabled ? 1.0f : 0.0f;
        // Time is reset for the target too, so playing a running clip restarts it.
        states_[i].time = 0;
        fades_[i] = {};
    }
    return true;
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
    AnimationState* target = GetState(name);
    if (!target) {
        Log::Warning("Animation on \"", gameObject().name(), "\": no clip named \"", name, "\"");
        return false;
    }
    // A zero, negative or NaN length switches at once, which also resets the times.
    if (!(fadeLength > 0)) return Play(name);
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = states_[i];
        const bool isTarget = &s == target;
        if (isTarget && !s.enabled) {
            s.enabled = true;
            s.time = 0;
        }
        if (!s.enabled) continue;
        // Each fade starts at the present weight, so a clip caught at 0.4 goes from 0.4 to 0 over
        // the new length instead of jumping back to 1 first.
        fades_[i] = {s.weight, isTarget ? 1.0f : 0.0f, 0, fadeLength};
    }
    return true;
}

void Animation::Stop() {
    for (size_t i = 0; i < states_.size(); ++i) {
        states_[i].enabled = false;
        states_[i].weight = 0;
        states_[i].time = 0;
        fades_[i] = {};
    }
}

void Animation::Stop(std::string_view name) {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) {
            states_[i].enabled = false;
            states_[i].weight = 0;
            states_[i].time = 0;
            fades_[i] = {};
        }
}

bool Animation::IsPlaying(std::string_view name) const {
    return std::any_of(states_.begin(), states_.end(),
                       [&](const AnimationState& s) { return s.name == name && s.enabled; });
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

void Animation::Step(float deltaTime) {
    const float dt = std::isfinite(deltaTime) ? std::max(0.0f, deltaTime) : 0.0f;
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = states_[i];
        if (!s.enabled) continue;
        // Only the clip's time scales with its speed; fades run on plain dt.
        s.time += dt * s.speed;
        Fade& f = fades_[i];
        if (f.duration > 0) {
            f.elapsed += dt;
            const float t = std::min(1.0f, f.elapsed / f.duration);
            s.weight = f.from + (f.to - f.from) * t;
            if (t >= 1) {
                f = {};
                if (s.weight <= 0) {
                    s.enabled = false;
                    s.time = 0;
                }
            }
        }
        // A clip that ends in mid-fade is held at its last frame but stays enabled until the fade
        // completes, as weights advance only for enabled states.
        if (!s.loop && s.time >= s.length()) {
            s.time = s.length();
            if (f.duration <= 0) {
                // Ended: the last pose stays, the clip no longer plays.
                s.enabled = false;
            }
        }
    }
    for (const BoneBinding& bone : bones_) {
        Transform* t = bone.transform.Get();
        if (!t) continue;
        Vector3 pos = bone.restPosition, scale = bone.restScale;
        Quaternion rot = bone.restRotation;
        float total = 0;
        bool posed = false;
        for (const auto& s : states_) {
            // An ended clip is disabled but has kept its weight and a time above zero, so it still
            // poses the bones; Stop clears both, and the clip drops out here.
            if (s.weight <= 0 || (!s.enabled && s.time <= 0)) continue;
            Vector3 p = bone.restPosition, sc = bone.restScale;
            Quaternion r = bone.restRotation;
            const float nt =
                s.loop ? s.normalizedTime() - std::floor(s.normalizedTime()) : std::min(1.0f, s.normalizedTime());
            if (!SampleBonePose(s.motion, bone.name, nt, p, r, sc)) continue;
            total += s.weight;
            // With weights 0.25 and 0.75 the first clip is taken whole (w = 1) and the second
            // mixed in at 0.75; a lone clip at 0.25 still poses fully.
            const float w = s.weight / total; // running average keeps weights summing to one
            pos = Vector3::LerpUnclamped(pos, p, w);
            rot = Quaternion::Slerp(rot, r, w);
            scale = Vector3::LerpUnclamped(scale, sc, w);
            posed = true;
        }
        if (!posed) continue;
        t->SetLocalPosition(pos);
        t->SetLocalRotation(rot);
        t->SetLocalScale(scale);
    }
}

NH_REGISTER(Animation, "Animation")
    .Field("playAutomatically", &Animation::playAutomatically)
    .Field("defaultClip", &Animation::defaultClip)
    .Field("clipsFrom", &Animation::clipsFrom)
    .Op("Play", static_cast<bool (Animation::*)(std::string_view)>(&Animation::Play))
    .Op("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));

} // namespace nh
