#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/reflect/OpArg.h"
#include "engine/reflect/ResourceKind.h"

namespace nh {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameterDef {
    std::string name;
    int hash = 0; // StringHash(name)
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

// One key of a bone track at a normalised time of its state; absent parts are left to the rest pose.
struct BoneKey {
    float time = 0;
    bool hasPosition = false, hasRotation = false, hasScale = false;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
};

struct BoneTrack {
    std::string bone;          // a transform below the animator, found by name
    std::vector<BoneKey> keys; // by ascending time
};

// A timed call: at `time` (normalised, 0..1 within each play-through) the operation named `op` is
// called with `arg` on the first component of the animator's object that has it.
struct AnimationEventDef {
    float time = 0;
    std::string op;
    OpArg arg;
};

// A clip's worth of motion: length, root motion (local velocity in m/s and turn in degrees/s about
// up) and bone tracks. Motion of a blend is the weighted sum of its children's.
struct AnimationMotion {
    float length = 1;
    float speed = 1;
    bool hasRootMotion = false;
    Vector3 velocity;
    float turn = 0;
    std::vector<BoneTrack> bones;
};

struct BlendChild {
    float threshold = 0; // 1D
    Vector2 position;    // 2D
    AnimationMotion motion;
};

enum class BlendType { None, Blend1D, Blend2D };

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    int parameterIndex = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransitionDef {
    int destination = -1; // state index in the layer
    bool hasExitTime = false;
    float exitTime = 1; // normalised
    float duration = 0.1f;
    bool fixedDuration = true; // seconds; otherwise a fraction of the source state's length
    float offset = 0;          // normalised start time in the destination
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorStateDef {
    std::string name;
    std::string fullPath; // "<layer>.<state>"
    std::string tag;
    int nameHash = 0, fullPathHash = 0, tagHash = 0;
    bool loop = false;
    float speed = 1;
    std::string speedParameter; // a float parameter multiplying the speed, or empty
    int speedParameterIndex = -1;
    AnimationMotion motion; // the state's own (no blend) or shared bone tracks (blend)
    BlendType blend = BlendType::None;
    std::string blendParameterX, blendParameterY;
    int blendIndexX = -1, blendIndexY = -1;
    std::vector<BlendChild> children;
    std::vector<AnimationEventDef> events;
    std::vector<AnimatorTransitionDef> transitions;
    // Behaviours attached in data: a registered type name and the entry's JSON text for its settings.
    struct Behaviour {
        std::string type;
        std::string settings;
    };
    std::vector<Behaviour> behaviours;
};

struct AnimatorLayerDef {
    std::string name;
    float defaultWeight = 1;
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> anyStateTransitions;
};

// An animator controller: parameters, layers of states and transitions, read from
// assets/animators/<name>.json (the format is in docs/animator-format.md). Shared and read-only once
// loaded; each Animator keeps its own running state.
class AnimatorController {
public:
    // Loads assets/animators/<name>.json under the resources root.
    static std::shared_ptr<const AnimatorController> Load(std::string_view name, std::string& error);
    // Parses controller JSON; errors read "<fileLabel>: key \"layers[0].states[2].length\": ...".
    static std::shared_ptr<const AnimatorController> Parse(std::string_view text, std::string_view fileLabel,
                                                           std::string& error);

    std::string name;
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorLayerDef> layers;

    int FindParameter(int hash) const;
    int FindParameter(std::string_view name) const;
    int FindLayer(std::string_view name) const;
    // By short name or full path hash; -1 when the layer has no such state.
    int FindState(int layer, int hash) const;
};

// Controllers by name in scene data: animators/<name>.json, as AnimatorController::Load takes it.
NH_RESOURCE_KIND(AnimatorController, "animator controller");

} // namespace nh
