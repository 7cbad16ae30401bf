#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {

class Animator;
class Transform;

// What a layer's current (or next) state looks like this frame. Hashes are StringHash of the short
// name, the full path "<layer>.<state>" and the tag.
struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    int tagHash = 0;
    // 0 on entry, 1 at the end of the first play-through, 2 at the end of the second...; a non-looping
    // state held at its end keeps growing past 1.
    float normalizedTime = 0;
    float length = 0; // seconds of one play-through at speed 1
    float speed = 1;  // the state's speed times its speed parameter
    bool loop = false;
    bool valid = false; // false for "no next state"

    bool IsName(std::string_view name) const;
    bool IsTag(std::string_view tag) const;
};

// Code attached to an animator state: called on entry, every frame while the state plays (also while
// it fades in or out) and on exit. Instances belong to one animator, so they may keep counters.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) {}
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) {}
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) {}

    // Behaviours named in controller data ("behaviours": [{"type": ...}]) are made by a factory given
    // the entry's JSON text; it sets `error` and returns null on bad settings.
    using Factory =
        std::function<std::shared_ptr<StateMachineBehaviour>(std::string_view settingsJson, std::string& error)>;
    static void Register(std::string type, Factory factory);
    static std::shared_ptr<StateMachineBehaviour> Create(std::string_view type, std::string_view settingsJson,
                                                         std::string& error);
};

// An event as it fires, for code that listens to every event of an animator.
struct AnimationEvent {
    std::string op;
    OpArg arg;
    float time = 0; // its normalised time in the state
    AnimatorStateInfo state;
    int layer = 0;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime, AnimatePhysics };
enum class AnimatorCullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };

// Plays an animator controller: parameters, layers, states, transitions and cross-fades, state
// callbacks, animation events, root motion and named bone transforms.
//
// Each frame (animation phase, after tweens): per layer, a transition may start (from any-state first,
// then the state's own, in data order), times advance, events due in the step fire in time order,
// update callbacks run, a finished cross-fade exits its old state; then root motion is handed on and
// bones are posed.
class Animator : public Component {
public:
    static constexpr float KeepTime = -std::numeric_limits<float>::infinity();

    void SetController(std::shared_ptr<const AnimatorController> controller);
    // The controller scene data names ("controller"); played from when the animator wakes.
    std::shared_ptr<const AnimatorController> controllerAsset;
    const AnimatorController* controller() const { return controller_.get(); }

    // Parameters, by name or StringHash. Unknown names and wrong types log a warning once each.
    void SetFloat(std::string_view name, float value);
    void SetFloat(int hash, float value);
    // Moves towards `value` smoothly: `dampTime` is roughly the time to get there, `deltaTime` the frame.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    void SetFloat(int hash, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    float GetFloat(int hash) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int hash, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int hash) const;
    void SetBool(std::string_view name, bool value);
    void SetBool(int hash, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int hash) const;
    // A trigger stays set until a transition uses it or it is reset.
    void SetTrigger(std::string_view name);
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int hash);
    bool HasParameter(int hash) const;

    int layerCount() const;
    int GetLayerIndex(std::string_view name) const;
    std::string GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    // 0..1; the base layer always weighs 1.
    void SetLayerWeight(int layer, float weight);

    // Jumps to a state (short name, full path or hash). layer -1: the first layer holding it.
    // normalizedTime KeepTime: a state that is already current plays on; any other starts at 0.
    void Play(std::string_view state, int layer = -1, float normalizedTime = KeepTime);
    void Play(int stateHash, int layer = -1, float normalizedTime = KeepTime);
    void PlayInFixedTime(std::string_view state, int layer = -1, float fixedTime = KeepTime);
    // Fades from the current state to `state` over a fraction of the current state's length, or over
    // seconds; an unknown state logs a warning and changes nothing.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedOffset = 0);
    void CrossFade(int stateHash, float normalizedDuration, int layer = -1, float normalizedOffset = 0);
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float fixedOffset = 0);
    void CrossFadeInFixedTime(int stateHash, float seconds, int layer = -1, float fixedOffset = 0);
    bool HasState(int layer, int stateHash) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    // 0..1 progress of the layer's cross-fade (0 when none).
    float GetTransitionProgress(int layer) const;

    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    // Root motion: with a hook set, the hook gets every animated frame's motion and the animator
    // moves nothing; without one, the animator moves its transform when applyRootMotion is set.
    bool applyRootMotion = false;
    void SetRootMotionHook(std::function<void(Animator&)> hook) { rootMotionHook_ = std::move(hook); }
    // This step's root motion, in world space.
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }
    Vector3 velocity() const { return velocity_; }
    float angularVelocity() const { return angularVelocity_; } // degrees/s about up

    // Set by rendering: an unseen animator with a culling mode skips work.
    void SetVisible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }

    // Attaches a behaviour to a state (short name or full path) of `layer` (-1: every layer holding it).
    bool AddStateBehaviour(std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour, int layer = -1);
    template <class T>
    T* GetBehaviour() const {
        for (const auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.behaviour.get())) return t;
        return nullptr;
    }
    // Called for every animation event before it calls its operation.
    std::function<void(Animator&, const AnimationEvent&)> onAnimationEvent;
    // Events call their operation on the object's components through the registry; false skips that.
    bool callEventOperations = true;

    // Finds the bone transforms the controller names below this object (done when the controller is
    // set; call again after adding bones).
    void Rebind();
    Transform* FindBone(std::string_view name) const;

    // One step by hand (the frame hook calls this; tests and benchmarks too).
    void Step(float deltaTime);
    // Back to the default states with default parameters.
    void ResetState();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
        float dampVelocity = 0;
    };
    struct Playing {
        int state = -1;
        float time = 0;    // normalised
        bool fresh = true; // entered and not yet stepped: events at its start time are due
    };
    struct LayerRun {
        Playing current;
        Playing next;
        bool fading = false;
        float fadeElapsed = 0;
        float fadeDuration = 0;
        float weight = 1;
        bool entered = false; // the default state's entry runs on the first step
    };
    struct AttachedBehaviour {
        int layer;
        int state;
        std::shared_ptr<StateMachineBehaviour> behaviour;
    };
    struct Bone {
        std::string name;
        Ref<Transform> transform;
        Vector3 restPosition;
        Quaternion restRotation;
        Vector3 restScale;
    };
    struct Motion {
        float length = 1;
        bool hasRootMotion = false;
        Vector3 velocity;
        float turn = 0;
    };

    int ParamIndex(int hash, AnimatorParameterType type, bool forWrite) const;
    int ResolveLayer(int stateHash, int layer, int& state) const;
    void StartTransition(int layer, int state, float duration, bool fixed, float offsetSeconds);
    void Enter(int layer, const Playing& p);
    void Exit(int layer, const Playing& p);
    AnimatorStateInfo Info(int layer, const Playing& p) const;
    float StateSpeed(int layer, int state) const;
    Motion Evaluate(int layer, int state) const;
    float StateLength(int layer, int state) const;
    bool ConditionsHold(const AnimatorTransitionDef& t) const;
    bool ExitTimeReached(const AnimatorTransitionDef& t, int layer, const Playing& p, float previousTime) const;
    void ConsumeTriggers(const AnimatorTransitionDef& t);
    // False when a callback destroyed the animator or changed its controller: stop stepping.
    bool FireEvents(int layer, const Playing& p, float fromTime, float toTime, bool inclusiveStart);
    bool StillValid(int generation) const;
    void StepLayer(int layer, float dt);
    void ApplyRootMotion(float dt);
    void PoseBones();
    void CallBehaviours(int layer, const Playing& p, int which);
    void SampleBone(const Bone& bone, int layer, const Playing& p, Vector3& pos, Quaternion& rot, Vector3& scale,
                    bool& any) const;
    void WarnOnce(int hash, std::string_view what, std::string_view name) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Param> params_;
    std::vector<LayerRun> layers_;
    std::vector<AttachedBehaviour> behaviours_;
    std::vector<Bone> bones_;
    mutable std::vector<int> warned_;
    std::function<void(Animator&)> rootMotionHook_;
    Vector3 deltaPosition_;
    Quaternion deltaRotation_;
    Vector3 velocity_;
    float angularVelocity_ = 0;
    bool visible_ = true;
    int generation_ = 0;
};

} // namespace nh
