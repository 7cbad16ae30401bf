/*
 * Runs a layered state machine over a shared controller definition and turns it into root motion
 * and bone poses. Step advances each layer through StepLayer, then moves the object and writes the
 * bones. The controller is only read; what changes lives in params_ and layers_, whose indices
 * match the controller's lists. Behaviours, event listeners and hooks may call back in, switch the
 * controller or destroy the component, so generation_ is noted before such calls and checked with
 * StillValid after them.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/BonePose.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/base/StringHash.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

// ---------------------------------------------------------------------------------------------
// State info and behaviour factories

bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int h = StringHash(name);
    return valid && (h == shortNameHash || h == fullPathHash);
}
bool AnimatorStateInfo::IsTag(std::string_view tag) const { return valid && StringHash(tag) == tagHash; }

namespace {
std::map<std::string, StateMachineBehaviour::Factory, std::less<>>& Factories() {
    // A function-local static is built on first use, so types can register during static
    // initialization in any order. std::less<> lets find take a string_view without building a
    // string.
    static std::map<std::string, StateMachineBehaviour::Factory, std::less<>> factories;
    return factories;
}
} // namespace

void StateMachineBehaviour::Register(std::string type, Factory factory) {
    Factories()[std::move(type)] = std::move(factory);
}

std::shared_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(std::string_view type, std::string_view settings,
                                                                     std::string& error) {
    auto it = Factories().find(type);
    if (it == Factories().end()) {
        error = "no state behaviour type \"" + std::string(type) + "\" is registered";
        return nullptr;
    }
    return it->second(settings, error);
}

// ---------------------------------------------------------------------------------------------
// The frame hook

namespace {

float Frac(float x) { return x - std::floor(x); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

void Animator::Awake() {
    AnimationSystem::Of(World::Current()).Register(*this);
    if (controllerAsset && !controller_) SetController(controllerAsset);
    if (controller_ && layers_.empty()) ResetState();
}

void Animator::OnDestroy() {
    behaviours_.clear();
    rootMotionHook_ = nullptr;
}

// Null is allowed and leaves the animator idle. Behaviours, attached ones included, and the
// warning memory go with the old controller, because behaviours are keyed by its layer and state
// indices. A behaviour that cannot be created is logged and skipped, and the rest still load.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    behaviours_.clear();
    warned_.clear();
    if (controller_) {
        for (size_t l = 0; l < controller_->layers.size(); ++l) {
            const auto& states = controller_->layers[l].states;
            for (size_t s = 0; s < states.size(); ++s)
                for (const auto& b : states[s].behaviours) {
                    std::string error;
                    auto behaviour = StateMachineBehaviour::Create(b.type, b.settings, error);
                    if (!behaviour) {
                        Log::Error("Animator controller \"", controller_->name, "\": state \"", states[s].fullPath,
                                   "\": ", error);
                        continue;
                    }
                    behaviours_.push_back({int(l), int(s), std::move(behaviour)});
                }
        }
    }
    ResetState();
    Rebind();
}

void Animator::ResetState() {
    // A caller up the stack that noted the old number returns before touching the rebuilt params_
    // and layers_.
    ++generation_;
    params_.clear();
    layers_.clear();
    if (!controller_) return;
    // One entry per controller parameter, in the same order, so an index from FindParameter serves
    // both lists.
    for (const auto& p : controller_->parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool, 0});
    for (const auto& layer : controller_->layers) {
        LayerRun run;
        run.current.state = layer.defaultState;
        run.weight = layer.defaultWeight;
        layers_.push_back(run);
    }
    // The base layer counts in full whatever its default weight says; SetLayerWeight refuses to
    // change it.
    if (!layers_.empty()) layers_[0].weight = 1;
}

// Collects each bone name used by a state or blend child once, then looks it up below this object.
// The rest pose is whatever the transforms hold at the time of the call, posed or not. Missing
// bones are logged and left out.
void Animator::Rebind() {
    bones_.clear();
    if (!controller_) return;
    std::vector<std::string> names;
    auto collect = [&](const AnimationMotion& m) {
        for (const auto& track : m.bones)
            if (std::find(names.begin(), names.end(), track.bone) == names.end()) names.push_back(track.bone);
    };
    for (const auto& layer : controller_->layers)
        for (const auto& state : layer.states) {
            collect(state.motion);
            for (const auto& child : state.children) collect(child.motion);
        }
    for (const auto& name : names) {
        Transform* t = FindBone(name);
        if (!t) {
            Log::Warning("Animator on \"", gameObject().name(), "\": no bone named \"", name, "\" below it");
            continue;
        }
        bones_.push_back({name, Ref<Transform>(t), t->localPosition(), t->localRotation(), t->localScale()});
    }
}

// Depth-first in sibling order, as children are pushed in reverse; the first match wins. The
// animator's own object is never a match.
Transform* Animator::FindBone(std::string_view name) const {
    std::vector<Transform*> stack{&transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t != &transform() && t->gameObject().name() == name) return t;
        for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
    }
    return nullptr;
}

// False once the component is gone or ResetState has run since generation was noted; the caller
// must then return at once, as its references into layers_ and its state indices no longer hold.
bool Animator::StillValid(int generation) const { return alive() && generation == generation_; }

// ---------------------------------------------------------------------------------------------
// Parameters

void Animator::WarnOnce(int hash, std::string_view what, std::string_view name) const {
    if (std::find(warned_.begin(), warned_.end(), hash) != warned_.end()) return;
    warned_.push_back(hash);
    Log::Warning("Animator on \"", gameObject().name(), "\": ", what, " ", name);
}

// Gives the index into params_, or -1 when the parameter is missing or has another type, both of
// which warn once. Without a controller it stays quiet, so setters and getters can be called early
// and simply do nothing or return a default.
int Animator::ParamIndex(int hash, AnimatorParameterType type, bool) const {
    if (!controller_) return -1;
    const int i = controller_->FindParameter(hash);
    if (i < 0) {
        WarnOnce(hash, "no parameter with hash", std::to_string(hash));
        return -1;
    }
    if (controller_->parameters[size_t(i)].type != type) {
        WarnOnce(hash, "parameter is of another type:", controller_->parameters[size_t(i)].name);
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) { SetFloat(StringHash(name), value); }
void Animator::SetFloat(int hash, float value) {
    // Infinity and NaN are refused, since one would spread through blending and damping. Setting
    // directly also clears the damping speed, so a later damped call starts from rest.
    if (int i = ParamIndex(hash, AnimatorParameterType::Float, true); i >= 0 && std::isfinite(value)) {
        params_[size_t(i)].f = value;
        params_[size_t(i)].dampVelocity = 0;
    }
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SetFloat(StringHash(name), value, dampTime, deltaTime);
}
void Animator::SetFloat(int hash, float value, float dampTime, float deltaTime) {
    const int i = ParamIndex(hash, AnimatorParameterType::Float, true);
    if (i < 0 || !std::isfinite(value)) return;
    Param& p = params_[size_t(i)];
    if (!(dampTime > 0)) {
        p.f = value;
        p.dampVelocity = 0;
        return;
    }
    if (!(deltaTime > 0)) return;
    // dampVelocity carries over between calls, so the value glides to its target only if this is
    // called again each frame.
    p.f = Mathf::SmoothDamp(p.f, value, p.dampVelocity, dampTime, Mathf::Infinity, deltaTime);
}
float Animator::GetFloat(std::string_view name) const { return GetFloat(StringHash(name)); }
float Animator::GetFloat(int hash) const {
    const int i = ParamIndex(hash, AnimatorParameterType::Float, false);
    return i >= 0 ? params_[size_t(i)].f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) { SetInteger(StringHash(name), value); }
void Animator::SetInteger(int hash, int value) {
    if (int i = ParamIndex(hash, AnimatorParameterType::Int, true); i >= 0) params_[size_t(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const { return GetInteger(StringHash(name)); }
int Animator::GetInteger(int hash) const {
    const int i = ParamIndex(hash, AnimatorParameterType::Int, false);
    return i >= 0 ? params_[size_t(i)].i : 0;
}
void Animator::SetBool(std::string_view name, bool value) { SetBool(StringHash(name), value); }
void Animator::SetBool(int hash, bool value) {
    if (int i = ParamIndex(hash, AnimatorParameterType::Bool, true); i >= 0) params_[size_t(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const { return GetBool(StringHash(name)); }
bool Animator::GetBool(int hash) const {
    if (!controller_) return false;
    // Triggers are checked first because ParamIndex would warn about their type; one reads true
    // until it is consumed or reset.
    const int i = controller_->FindParameter(hash);
    if (i >= 0 && controller_->parameters[size_t(i)].type == AnimatorParameterType::Trigger)
        return params_[size_t(i)].b;
    const int j = ParamIndex(hash, AnimatorParameterType::Bool, false);
    return j >= 0 && params_[size_t(j)].b;
}
void Animator::SetTrigger(std::string_view name) { SetTrigger(StringHash(name)); }
void Animator::SetTrigger(int hash) {
    if (int i = ParamIndex(hash, AnimatorParameterType::Trigger, true); i >= 0) params_[size_t(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) { ResetTrigger(StringHash(name)); }
void Animator::ResetTrigger(int hash) {
    if (int i = ParamIndex(hash, AnimatorParameterType::Trigger, true); i >= 0) params_[size_t(i)].b = false;
}
bool Animator::HasParameter(int hash) const { return controller_ && controller_->FindParameter(hash) >= 0; }

// ---------------------------------------------------------------------------------------------
// Layers and states

int Animator::layerCount() const { return int(layers_.size()); }
int Animator::GetLayerIndex(std::string_view name) const { return controller_ ? controller_->FindLayer(name) : -1; }
std::string Animator::GetLayerName(int layer) const {
    return controller_ && layer >= 0 && layer < layerCount() ? controller_->layers[size_t(layer)].name : std::string();
}
float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[size_t(layer)].weight : 0.0f;
}
void Animator::SetLayerWeight(int layer, float weight) {
    if (layer <= 0 || layer >= layerCount() || !std::isfinite(weight)) return;
    layers_[size_t(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

bool Animator::HasState(int layer, int hash) const { return controller_ && controller_->FindState(layer, hash) >= 0; }

// A layer of 0 or more is searched alone; a negative one means the first layer, in order, that has
// the state. On failure the result is -1 and state is negative too.
int Animator::ResolveLayer(int hash, int layer, int& state) const {
    state = -1;
    if (!controller_) return -1;
    if (layer >= 0) {
        state = controller_->FindState(layer, hash);
        return state >= 0 ? layer : -1;
    }
    for (int l = 0; l < layerCount(); ++l)
        if ((state = controller_->FindState(l, hash)) >= 0) return l;
    return -1;
}

float Animator::StateLength(int layer, int state) const { return Evaluate(layer, state).length; }

float Animator::StateSpeed(int layer, int state) const {
    const AnimatorStateDef& def = controller_->layers[size_t(layer)].states[size_t(state)];
    float s = def.speed;
    // A speed of 1.5 with a parameter at 2 plays at 3; a parameter at 0 freezes the state.
    if (def.speedParameterIndex >= 0) s *= params_[size_t(def.speedParameterIndex)].f;
    return s;
}

Animator::Motion Animator::Evaluate(int layer, int state) const {
    const AnimatorStateDef& def = controller_->layers[size_t(layer)].states[size_t(state)];
    Motion m;
    auto add = [&](const AnimationMotion& motion, float w) {
        m.length += motion.length * w;
        m.velocity += motion.velocity * w;
        m.turn += motion.turn * w;
        m.hasRootMotion = m.hasRootMotion || motion.hasRootMotion;
    };
    if (def.blend == BlendType::None || def.children.empty()) {
        m.length = def.motion.length;
        m.hasRootMotion = def.motion.hasRootMotion;
        m.velocity = def.motion.velocity;
        m.turn = def.motion.turn;
        return m;
    }
    m.length = 0;
    const auto& c = def.children;
    if (def.blend == BlendType::Blend1D) {
        const float x = params_[size_t(def.blendIndexX)].f;
        if (x <= c.front().threshold) {
            add(c.front().motion, 1);
        } else if (x >= c.back().threshold) {
            add(c.back().motion, 1);
        } else {
            // Finds the pair around x, which needs children in ascending threshold order. With
            // thresholds 0, 2 and 6 and x = 3, i ends at 1, span is 4 and w is 0.25, so children
            // of 1 and 2 seconds give 1.25. The end checks above keep i + 1 in range.
            size_t i = 0;
            while (i + 1 < c.size() && c[i + 1].threshold < x) ++i;
            const float span = c[i + 1].threshold - c[i].threshold;
            const float w = span > 0 ? (x - c[i].threshold) / span : 1.0f;
            add(c[i].motion, 1 - w);
            add(c[i + 1].motion, w);
        }
    } else {
        // Inverse-distance weights over the children's positions: exact on a child, smooth between.
        const Vector2 at{params_[size_t(def.blendIndexX)].f, params_[size_t(def.blendIndexY)].f};
        std::vector<float> w(c.size());
        float total = 0;
        for (size_t i = 0; i < c.size(); ++i) {
            const float d2 = (c[i].position - at).sqrMagnitude();
            // On top of a child its weight would be a division by zero, so that child is taken
            // alone.
            if (d2 < 1e-10f) {
                add(c[i].motion, 1);
                return m;
            }
            w[i] = 1.0f / d2;
            total += w[i];
        }
        // Squared distances of 1 and 4 give raw weights 1 and 0.25, which become 0.8 and 0.2 after
        // dividing by the total.
        for (size_t i = 0; i < c.size(); ++i) add(c[i].motion, w[i] / total);
    }
    m.hasRootMotion = m.hasRootMotion || def.motion.hasRootMotion;
    // Callers divide by the length to turn seconds into normalized time, so a blend of empty
    // motions gets a tiny one instead of zero.
    if (m.length <= 1e-6f) m.length = 1e-6f;
    return m;
}

AnimatorStateInfo Animator::Info(int layer, const Playing& p) const {
    AnimatorStateInfo info;
    if (!controller_ || p.state < 0) return info;
    const AnimatorStateDef& def = controller_->layers[size_t(layer)].states[size_t(p.state)];
    info.valid = true;
    info.fullPathHash = def.fullPathHash;
    info.shortNameHash = def.nameHash;
    info.tagHash = def.tagHash;
    // Not wrapped for loops: 2.5 means halfway through the third play-through. Negative times are
    // shown as 0.
    info.normalizedTime = std::max(0.0f, p.time);
    info.length = StateLength(layer, p.state);
    info.speed = StateSpeed(layer, p.state);
    info.loop = def.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return Info(layer, layers_[size_t(layer)].current);
}
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount() || !layers_[size_t(layer)].fading) return {};
    return Info(layer, layers_[size_t(layer)].next);
}
bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[size_t(layer)].fading;
}
float Animator::GetTransitionProgress(int layer) const {
    if (!IsInTransition(layer)) return 0;
    const LayerRun& l = layers_[size_t(layer)];
    return l.fadeDuration > 0 ? std::min(1.0f, l.fadeElapsed / l.fadeDuration) : 1.0f;
}

// which is 0 for enter, 1 for update and 2 for exit. The info and the list of behaviours are
// settled before the first callback and p is not read after it, so p may refer into layers_. The
// loop ends as soon as a callback makes the generation stale.
void Animator::CallBehaviours(int layer, const Playing& p, int which) {
    if (behaviours_.empty() || p.state < 0) return;
    const int generation = generation_;
    const AnimatorStateInfo info = Info(layer, p);
    // Copy: a callback may attach or remove behaviours.
    std::vector<std::shared_ptr<StateMachineBehaviour>> due;
    for (const auto& b : behaviours_)
        if (b.layer == layer && b.state == p.state) due.push_back(b.behaviour);
    for (const auto& b : due) {
        if (!StillValid(generation)) return;
        if (which == 0)
            b->OnStateEnter(*this, info, layer);
        else if (which == 1)
            b->OnStateUpdate(*this, info, layer);
        else
            b->OnStateExit(*this, info, layer);
    }
}

void Animator::Enter(int layer, const Playing& p) { CallBehaviours(layer, p, 0); }
void Animator::Exit(int layer, const Playing& p) { CallBehaviours(layer, p, 2); }

void Animator::Play(std::string_view state, int layer, float t) { Play(StringHash(state), layer, t); }

// Switches a layer to a state at once. What was running exits first, the fade target before the
// current state, and then the new state enters, so enter and exit calls stay paired. With
// KeepTime, a state that is already current and not fading is left alone; any other starts at 0.
void Animator::Play(int hash, int layer, float normalizedTime) {
    int state;
    const int l = ResolveLayer(hash, layer, state);
    if (l < 0) {
        if (controller_) WarnOnce(hash, "no state to play with hash", std::to_string(hash));
        return;
    }
    LayerRun& run = layers_[size_t(l)];
    const bool keep = normalizedTime == KeepTime;
    if (keep && run.current.state == state && !run.fading && run.entered) return;
    const int generation = generation_;
    if (run.entered) {
        if (run.fading) {
            const Playing next = run.next;
            run.fading = false;
            Exit(l, next);
            if (!StillValid(generation)) return;
        }
        const Playing old = layers_[size_t(l)].current;
        Exit(l, old);
        if (!StillValid(generation)) return;
    }
    LayerRun& r = layers_[size_t(l)];
    // Cleared again, since an exit callback may have started a fade on this layer.
    r.fading = false;
    // The last value marks the state fresh, which lets events lying exactly on the start time fire
    // in the next step.
    r.current = {state, keep || !std::isfinite(normalizedTime) ? 0.0f : std::max(0.0f, normalizedTime), true};
    r.entered = true;
    Enter(l, r.current);
}

void Animator::PlayInFixedTime(std::string_view state, int layer, float fixedTime) {
    int s;
    const int l = ResolveLayer(StringHash(state), layer, s);
    // KeepTime is a marker, so it must be caught before the division would turn it into an
    // ordinary time. An unknown state also goes through Play, which logs the warning.
    if (l < 0 || fixedTime == KeepTime) {
        Play(state, layer, KeepTime);
        return;
    }
    Play(StringHash(state), l, fixedTime / StateLength(l, s));
}

void Animator::CrossFade(std::string_view state, float d, int layer, float offset) {
    CrossFade(StringHash(state), d, layer, offset);
}
void Animator::CrossFade(int hash, float normalizedDuration, int layer, float normalizedOffset) {
    int state;
    const int l = ResolveLayer(hash, layer, state);
    if (l < 0) {
        if (controller_) WarnOnce(hash, "no state to cross-fade to with hash", std::to_string(hash));
        return;
    }
    StartTransition(l, state, std::max(0.0f, normalizedDuration), false,
                    std::max(0.0f, normalizedOffset) * StateLength(l, state));
}
void Animator::CrossFadeInFixedTime(std::string_view state, float s, int layer, float offset) {
    CrossFadeInFixedTime(StringHash(state), s, layer, offset);
}
void Animator::CrossFadeInFixedTime(int hash, float seconds, int layer, float fixedOffset) {
    int state;
    const int l = ResolveLayer(hash, layer, state);
    if (l < 0) {
        if (controller_) WarnOnce(hash, "no state to cross-fade to with hash", std::to_string(hash));
        return;
    }
    StartTransition(l, state, std::max(0.0f, seconds), true, std::max(0.0f, fixedOffset));
}

// Begins a fade from the current state to the given one. A relative duration is measured in
// lengths of the source state: 0.25 of a 2 s state lasts 0.5 s. After a callback the layer is
// checked and looked up again before further use. With no duration the switch is finished before
// returning.
void Animator::StartTransition(int layer, int state, float duration, bool fixed, float offsetSeconds) {
    const int generation = generation_;
    LayerRun* run = &layers_[size_t(layer)];
    if (!run->entered) {
        run->entered = true;
        Enter(layer, run->current);
        if (!StillValid(generation)) return;
        run = &layers_[size_t(layer)];
    }
    if (run->fading) {
        // A new fade interrupts the running one: its target becomes the state faded from.
        const Playing old = run->current;
        run->current = run->next;
        run->fading = false;
        Exit(layer, old);
        if (!StillValid(generation)) return;
        run = &layers_[size_t(layer)];
    }
    const float seconds = fixed ? duration : duration * StateLength(layer, run->current.state);
    run->next = {state, offsetSeconds / StateLength(layer, state), true};
    run->fading = true;
    run->fadeElapsed = 0;
    run->fadeDuration = seconds;
    Enter(layer, run->next);
    if (!StillValid(generation)) return;
    run = &layers_[size_t(layer)];
    // fading is tested again because the enter callback may have called Play and ended this fade.
    if (run->fading && run->fadeDuration <= 0) {
        const Playing old = run->current;
        run->current = run->next;
        run->fading = false;
        Exit(layer, old);
    }
}

bool Animator::ConditionsHold(const AnimatorTransitionDef& t) const {
    for (const auto& c : t.conditions) {
        const Param& p = params_[size_t(c.parameterIndex)];
        const auto type = controller_->parameters[size_t(c.parameterIndex)].type;
        const float v = type == AnimatorParameterType::Int ? float(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If: ok = p.b; break;
        case ConditionMode::IfNot: ok = !p.b; break;
        case ConditionMode::Greater: ok = v > c.threshold; break;
        case ConditionMode::Less: ok = v < c.threshold; break;
        case ConditionMode::Equals: ok = p.i == int(c.threshold); break;
        case ConditionMode::NotEqual: ok = p.i != int(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

// For a looping state with exit time 0.75, going from 1.7 to 1.8 is due, as the floors of 0.95 and
// 1.05 differ; from 1.8 to 1.9 is not. The conditions have to hold in that very step, or the
// transition waits for the next play-through.
bool Animator::ExitTimeReached(const AnimatorTransitionDef& t, int layer, const Playing& p, float previous) const {
    if (!t.hasExitTime) return true;
    const bool loop = controller_->layers[size_t(layer)].states[size_t(p.state)].loop;
    // A clip that does not loop, or an exit time of 1 or more, stays due once passed, so the
    // conditions may come true later.
    if (!loop || t.exitTime >= 1) return p.time >= t.exitTime;
    // Looping with an exit time inside the clip: due once per play-through, when it is passed.
    return p.time >= t.exitTime && std::floor(p.time - t.exitTime) > std::floor(previous - t.exitTime);
}

// Called only for the transition taken. Layers step in index order, so a trigger used up by one is
// already down when a later layer looks.
void Animator::ConsumeTriggers(const AnimatorTransitionDef& t) {
    for (const auto& c : t.conditions)
        if (controller_->parameters[size_t(c.parameterIndex)].type == AnimatorParameterType::Trigger)
            params_[size_t(c.parameterIndex)].b = false;
}

// Fires events after from, up to and including to; a fresh state includes from as well. Steps that
// follow each other thus share no event at their common edge. Going backwards fires nothing. False
// means a callback invalidated the animator and the caller must stop.
bool Animator::FireEvents(int layer, const Playing& p, float from, float to, bool inclusive) {
    const AnimatorStateDef& def = controller_->layers[size_t(layer)].states[size_t(p.state)];
    if (def.events.empty() || to < from) return true;
    const int generation = generation_;
    // k counts play-throughs: from 0.9 to 1.2 it runs from 0 to 1, and an event at 0.1 fires as
    // 1.1.
    const float first = def.loop ? std::floor(from) : 0.0f;
    // The cap bounds the work of one step when a very short clip or a long step spans many
    // play-throughs.
    const float last = def.loop ? std::min(std::floor(to), first + 64) : 0.0f;
    for (float k = first; k <= last; k += 1) {
        for (const auto& e : def.events) {
            const float at = e.time + k;
            if (!(inclusive ? at >= from : at > from) || at > to) continue;
            AnimationEvent event{e.op, e.arg, e.time, Info(layer, p), layer};
            if (onAnimationEvent) {
                // Copied, so the listener can replace onAnimationEvent without destroying the
                // function that is running.
                auto listener = onAnimationEvent;
                listener(*this, event);
                if (!StillValid(generation)) return false;
            }
            if (callEventOperations) {
                bool handled = false;
                // Targets are gathered first and held by Ref: an operation may add, remove or
                // destroy components while others are still to be called.
                std::vector<Ref<Component>> targets;
                for (const auto& c : gameObject().components())
                    if (const TypeInfo* info = TypeRegistry::FindFor(*c); info && info->FindOp(e.op))
                        targets.emplace_back(c.get());
                for (auto& target : targets)
                    if (Component* c = target.Get()) {
                        TypeRegistry::Invoke(*c, e.op, e.arg);
                        handled = true;
                        if (!StillValid(generation)) return false;
                    }
                // Silent when a listener is set, which may have dealt with the event. The xor
                // keeps this warning apart from one about a parameter or state with the same name.
                if (!handled && !onAnimationEvent)
                    WarnOnce(StringHash(e.op) ^ 0x5a5a5a5a, "no component has the animation event operation", e.op);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Stepping

void Animator::Step(float deltaTime) {
    if (!controller_ || layers_.empty()) return;
    const int generation = generation_;
    // A negative speed counts as 0, so the animator as a whole never runs backwards; a step with
    // dt 0 still checks transitions and updates behaviours.
    const float dt = std::max(0.0f, std::isfinite(deltaTime) ? deltaTime : 0.0f) * std::max(0.0f, speed);
    for (int l = 0; l < layerCount(); ++l) {
        StepLayer(l, dt);
        if (!StillValid(generation)) return;
    }
    ApplyRootMotion(dt);
    if (!StillValid(generation)) return;
    // Culling skips only the writing of bones; time, events and root motion go on while unseen.
    if (!(cullingMode == AnimatorCullingMode::CullUpdateTransforms && !visible_)) PoseBones();
}

// The order matters: times advance, events in the stretch just played fire, a transition may
// start, behaviours update, and last a finished fade is closed. Events come before transitions so
// that a state being left still fires what it played through.
void Animator::StepLayer(int layer, float dt) {
    const int generation = generation_;
    if (!layers_[size_t(layer)].entered) {
        layers_[size_t(layer)].entered = true;
        Enter(layer, layers_[size_t(layer)].current);
        if (!StillValid(generation)) return;
    }
    LayerRun* run = &layers_[size_t(layer)];
    const float previous = run->current.time;
    const bool freshCurrent = run->current.fresh;
    run->current.time += dt * StateSpeed(layer, run->current.state) / StateLength(layer, run->current.state);
    float nextPrevious = 0;
    bool freshNext = false;
    if (run->fading) {
        nextPrevious = run->next.time;
        freshNext = run->next.fresh;
        run->next.time += dt * StateSpeed(layer, run->next.state) / StateLength(layer, run->next.state);
        run->fadeElapsed += dt;
    }
    const Playing current = run->current;
    if (!FireEvents(layer, current, previous, current.time, freshCurrent)) return;
    run = &layers_[size_t(layer)];
    if (run->fading) {
        const Playing next = run->next;
        if (!FireEvents(layer, next, nextPrevious, next.time, freshNext)) return;
        run = &layers_[size_t(layer)];
    }
    // The start time was included once; from now on the window is open at its lower end, so an
    // event there does not repeat.
    run->current.fresh = false;
    if (run->fading) run->next.fresh = false;

    // Transitions are looked for only while no fade runs. Any-state ones come first, and within a
    // list the first match wins.
    if (!run->fading) {
        const AnimatorLayerDef& def = controller_->layers[size_t(layer)];
        const AnimatorTransitionDef* chosen = nullptr;
        // Skipping the current state as destination stops an any-state transition whose condition
        // stays true from restarting it over and over.
        for (const auto& t : def.anyStateTransitions)
            if (t.destination != run->current.state && !t.hasExitTime && ConditionsHold(t)) {
                chosen = &t;
                break;
            }
        if (!chosen)
            for (const auto& t : def.states[size_t(run->current.state)].transitions)
                if (ExitTimeReached(t, layer, run->current, previous) && ConditionsHold(t)) {
                    chosen = &t;
                    break;
                }
        if (chosen) {
            // Done before the transition starts, so a trigger raised again by its callbacks is
            // kept.
            ConsumeTriggers(*chosen);
            const float offset = chosen->offset * StateLength(layer, chosen->destination);
            StartTransition(layer, chosen->destination, chosen->duration, chosen->fixedDuration, offset);
            if (!StillValid(generation)) return;
            run = &layers_[size_t(layer)];
        }
    }

    const Playing current2 = run->current;
    CallBehaviours(layer, current2, 1);
    if (!StillValid(generation)) return;
    run = &layers_[size_t(layer)];
    if (run->fading) {
        const Playing next = run->next;
        CallBehaviours(layer, next, 1);
        if (!StillValid(generation)) return;
        run = &layers_[size_t(layer)];
    }
    // A timed fade begun by the transition above has fadeElapsed 0 and so runs on into a later
    // step. The new state keeps the time it gathered while fading in.
    if (run->fading && run->fadeElapsed >= run->fadeDuration) {
        const Playing old = run->current;
        run->current = run->next;
        run->fading = false;
        Exit(layer, old);
    }
}

void Animator::ApplyRootMotion(float dt) {
    auto motionOf = [&](int layer, const Playing& p, Vector3& v, float& turn) {
        const Motion m = Evaluate(layer, p.state);
        // A state that has ended without looping holds still instead of drifting on.
        const bool held = !controller_->layers[size_t(layer)].states[size_t(p.state)].loop && p.time >= 1;
        v = held ? Vector3::zero() : m.velocity * StateSpeed(layer, p.state);
        turn = held ? 0.0f : m.turn * StateSpeed(layer, p.state);
        return m.hasRootMotion;
    };
    Vector3 velocity;
    float turn = 0;
    for (int l = 0; l < layerCount(); ++l) {
        const LayerRun& run = layers_[size_t(l)];
        Vector3 v;
        float t = 0;
        bool has = motionOf(l, run.current, v, t);
        if (run.fading) {
            Vector3 nv;
            float nt = 0;
            has = motionOf(l, run.next, nv, nt) || has;
            const float w = run.fadeDuration > 0 ? std::min(1.0f, run.fadeElapsed / run.fadeDuration) : 1.0f;
            v = Vector3::LerpUnclamped(v, nv, w);
            t = t + (nt - t) * w;
        }
        if (l == 0) {
            velocity = v;
            turn = t;
        } else if (has) {
            // Upper layers pull the result towards theirs by their weight: 2 and 4 at weight 0.5
            // give 3. Those without root motion are passed over, so they do not drag on the base
            // layer's motion.
            velocity = Vector3::LerpUnclamped(velocity, v, run.weight);
            turn = turn + (t - turn) * run.weight;
        }
    }
    const Quaternion rotation = transform().rotation();
    velocity_ = rotation * (velocity * std::max(0.0f, speed));
    angularVelocity_ = turn * std::max(0.0f, speed);
    deltaPosition_ = rotation * (velocity * dt);
    deltaRotation_ = Quaternion::AngleAxis(turn * dt, Vector3::up());
    // A hook takes over completely: it is called with the new deltas in place, and applyRootMotion
    // is then ignored. It is copied so that it can be replaced while running.
    if (rootMotionHook_) {
        auto hook = rootMotionHook_;
        hook(*this);
    } else if (applyRootMotion) {
        transform().SetPositionAndRotation(transform().position() + deltaPosition_, rotation * deltaRotation_);
    }
}

void Animator::SampleBone(const Bone& bone, int layer, const Playing& p, Vector3& pos, Quaternion& rot, Vector3& scale,
                          bool& any) const {
    const AnimatorStateDef& def = controller_->layers[size_t(layer)].states[size_t(p.state)];
    // Loops wrap, so 2.25 samples at 0.25; other states clamp and hold their last pose.
    const float t = def.loop ? Frac(std::max(0.0f, p.time)) : std::clamp(p.time, 0.0f, 1.0f);
    // The sample call stands first because || would skip it once any is true.
    any = SampleBonePose(def.motion, bone.name, t, pos, rot, scale) || any;
}

// Builds each bone from the lowest layer up. Layer 0 starts from the rest pose; a higher layer
// starts from the result so far, so a bone it has no track for stays as the layers below left it.
void Animator::PoseBones() {
    for (const Bone& bone : bones_) {
        Transform* t = bone.transform.Get();
        if (!t) continue;
        Vector3 pos = bone.restPosition, scale = bone.restScale;
        Quaternion rot = bone.restRotation;
        bool posed = false;
        for (int l = 0; l < layerCount(); ++l) {
            const LayerRun& run = layers_[size_t(l)];
            Vector3 lp = l == 0 ? bone.restPosition : pos, ls = l == 0 ? bone.restScale : scale;
            Quaternion lr = l == 0 ? bone.restRotation : rot;
            bool any = false;
            SampleBone(bone, l, run.current, lp, lr, ls, any);
            if (run.fading) {
                Vector3 np = l == 0 ? bone.restPosition : pos, ns = l == 0 ? bone.restScale : scale;
                Quaternion nr = l == 0 ? bone.restRotation : rot;
                bool nextAny = false;
                SampleBone(bone, l, run.next, np, nr, ns, nextAny);
                const float w = run.fadeDuration > 0 ? std::min(1.0f, run.fadeElapsed / run.fadeDuration) : 1.0f;
                // If only one side of the fade has a track for the bone, the other side supplies
                // its starting pose, so the bone eases in or out instead of snapping.
                if (any || nextAny) {
                    lp = Vector3::LerpUnclamped(lp, np, w);
                    lr = Quaternion::Slerp(lr, nr, w);
                    ls = Vector3::LerpUnclamped(ls, ns, w);
                    any = true;
                }
            }
            if (!any) continue;
            const float w = l == 0 ? 1.0f : run.weight;
            pos = Vector3::LerpUnclamped(pos, lp, w);
            rot = Quaternion::Slerp(rot, lr, w);
            scale = Vector3::LerpUnclamped(scale, ls, w);
            posed = true;
        }
        // A bone that no layer posed is not written, so other code can move it.
        if (!posed) continue;
        t->SetLocalPosition(pos);
        t->SetLocalRotation(rot);
        t->SetLocalScale(scale);
    }
}

// A negative layer attaches the same behaviour object to each layer that has the state. A state
// already running gets no late OnStateEnter. True if at least one layer matched.
bool Animator::AddStateBehaviour(std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour, int layer) {
    if (!controller_ || !behaviour) return false;
    const int hash = StringHash(state);
    bool added = false;
    for (int l = 0; l < layerCount(); ++l) {
        if (layer >= 0 && l != layer) continue;
        if (int s = controller_->FindState(l, hash); s >= 0) {
            behaviours_.push_back({l, s, behaviour});
            added = true;
        }
    }
    return added;
}

NH_REGISTER(Animator, "Animator")
    .Field("controller", &Animator::controllerAsset)
    .Field("speed", &Animator::speed)
    .Field("applyRootMotion", &Animator::applyRootMotion)
    .Op("SetTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::SetTrigger))
    .Op("ResetTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::ResetTrigger));

} // namespace nh
