/*
 * Turns controller JSON into a checked AnimatorController and answers lookups on it. Load reads
 * the text and hands it to Parse, which runs Build over the parsed tree. Build reads the
 * parameters before the layers, because states and transitions name parameters and store the index
 * found for them. The small readers at the top share one scheme: they are given the key path so
 * far, and a value they cannot read throws a DataError carrying that path. Parse catches it, so
 * its caller gets a null pointer and an error text instead of a half-built controller.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/base/StringHash.h"
#include "engine/data/DataReader.h"
#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"

namespace nh {
namespace {

using json = nlohmann::json;

// Thrown inside the parser only; turned into the reader's error at the top.
[[noreturn]] void Fail(const std::string& key, std::string what) { throw DataError{{}, {}, key, std::move(what)}; }

// The pointer aims into obj and lives only as long as it does. A member that is present but null
// still gives a pointer, so "absent" and "null" stay distinct for the callers.
const json* Get(const json& obj, const char* name) {
    auto it = obj.find(name);
    return it == obj.end() ? nullptr : &*it;
}

// Reads a member with the data reader's encoding of its type, or fails naming the key.
template <class T, class F>
T Member(const json& j, const std::string& key, F read) {
    T value{};
    std::string error;
    if (!read(j, value, error)) Fail(key, error);
    return value;
}

// The fallback covers a missing member only; one that is present with the wrong type fails instead
// of quietly taking the default.
float Number(const json& obj, const char* name, const std::string& at, float fallback, bool required = false) {
    const json* j = Get(obj, name);
    if (!j) {
        if (required) Fail(at + name, "missing");
        return fallback;
    }
    return Member<float>(*j, at + name, JsonToFloat);
}

int Integer(const json& obj, const char* name, const std::string& at, int fallback) {
    const json* j = Get(obj, name);
    if (!j) return fallback;
    int64_t value = 0;
    std::string error;
    // The range check is what makes the narrowing cast below lossless.
    if (!JsonToInt(*j, INT32_MIN, INT32_MAX, value, error)) Fail(at + name, error);
    return static_cast<int>(value);
}

bool Bool(const json& obj, const char* name, const std::string& at, bool fallback) {
    const json* j = Get(obj, name);
    return j ? Member<bool>(*j, at + name, JsonToBool) : fallback;
}

// A missing optional string comes back empty, so callers treat an empty result as "not given".
std::string String(const json& obj, const char* name, const std::string& at, bool required = false) {
    const json* j = Get(obj, name);
    if (!j) {
        if (required) Fail(at + name, "missing");
        return {};
    }
    return Member<std::string>(*j, at + name, JsonToString);
}

const json& Array(const json& obj, const char* name, const std::string& at, bool required = false) {
    // Returned by reference, so it has to outlive the call; being static and empty, it lets
    // callers loop over an absent list zero times without a special case.
    static const json empty = json::array();
    const json* j = Get(obj, name);
    if (!j) {
        if (required) Fail(at + name, "missing");
        return empty;
    }
    if (!j->is_array()) Fail(at + name, "expected an array, got " + std::string(DescribeJson(*j)));
    return *j;
}

// Callers run this before reading members, so that a wrong element is reported under its own key
// and not as a missing member.
void RequireObject(const json& j, const std::string& key) {
    if (!j.is_object()) Fail(key, "expected an object, got " + std::string(DescribeJson(j)));
}

Vector3 Vec3(const json& obj, const char* name, const std::string& at, Vector3 fallback) {
    const json* j = Get(obj, name);
    return j ? Member<Vector3>(*j, at + name, JsonToVector3) : fallback;
}

// Takes no fallback: a 2D blend child without a position has no place in the blend, so absence is
// an error.
Vector2 Vec2(const json& obj, const char* name, const std::string& at) {
    const json* j = Get(obj, name);
    if (!j) Fail(at + name, "missing");
    return Member<Vector2>(*j, at + name, JsonToVector2);
}

// Extends the key path by one list element and ends it with a dot, ready for a member name:
// "layers[0]." with "states" and 2 gives "layers[0].states[2].". To name the element itself,
// callers cut off that last dot.
std::string Index(const std::string& at, const char* list, size_t i) { return Str(at, list, "[", i, "]."); }

// Fills m from a state or a blend child, since both keep these keys at their own top level. The
// length already in m serves as the default, which lets a caller preset it.
void ParseMotion(const json& j, const std::string& at, AnimationMotion& m) {
    m.length = Number(j, "length", at, m.length);
    if (m.length <= 0) Fail(at + "length", "must be above 0");
    m.speed = Number(j, "speed", at, 1);
    // The presence of either key turns root motion on, even when its value is zero; a motion with
    // neither leaves the flag as it was.
    if (Get(j, "velocity") || Get(j, "turn")) m.hasRootMotion = true;
    m.velocity = Vec3(j, "velocity", at, {});
    m.turn = Number(j, "turn", at, 0);
    const json& bones = Array(j, "bones", at);
    for (size_t b = 0; b < bones.size(); ++b) {
        const std::string bat = Index(at, "bones", b);
        RequireObject(bones[b], bat.substr(0, bat.size() - 1));
        BoneTrack track;
        track.bone = String(bones[b], "bone", bat, true);
        const json& keys = Array(bones[b], "keys", bat, true);
        for (size_t k = 0; k < keys.size(); ++k) {
            const std::string kat = Index(bat, "keys", k);
            RequireObject(keys[k], kat.substr(0, kat.size() - 1));
            BoneKey key;
            // Time is the one part of a key that must be given; position, rotation and scale each
            // have a flag, so that sampling can tell an absent part from one at its default value.
            key.time = Number(keys[k], "time", kat, 0, true);
            if (Get(keys[k], "position")) key.hasPosition = true, key.position = Vec3(keys[k], "position", kat, {});
            if (Get(keys[k], "rotation"))
                key.hasRotation = true,
                key.rotation = Member<Quaternion>(*Get(keys[k], "rotation"), kat + "rotation", JsonToQuaternion);
            if (Get(keys[k], "scale")) key.hasScale = true, key.scale = Vec3(keys[k], "scale", kat, {1, 1, 1});
            // Equal times are accepted, only a step back is refused: 0, 0.5, 0.5 passes, while 0,
            // 0.5, 0.4 fails on the third key. Sampling relies on this order to find the
            // neighbours of a time.
            if (!track.keys.empty() && key.time < track.keys.back().time)
                Fail(kat + "time", "keys must come in time order");
            track.keys.push_back(key);
        }
        m.bones.push_back(std::move(track));
    }
}

OpArg ParseArg(const json& j, const std::string& key) {
    if (j.is_boolean()) return OpArg::Bool(j.get<bool>());
    // Has to come before the is_number test, which is true for integers as well. So 3 becomes an
    // Int argument and 3.0 a Float one.
    if (j.is_number_integer()) {
        int64_t value = 0;
        std::string error;
        if (!JsonToInt(j, INT32_MIN, INT32_MAX, value, error)) Fail(key, error);
        return OpArg::Int(static_cast<int>(value));
    }
    if (j.is_number()) return OpArg::Float(Member<float>(j, key, JsonToFloat));
    if (j.is_string()) return OpArg::String(j.get<std::string>());
    if (j.is_null()) return OpArg::None();
    // Only arrays and objects get this far.
    Fail(key, "expected a boolean, number or string, got " + std::string(DescribeJson(j)));
}

// A transition whose target name is read but not yet looked up, because it may name a state
// further down the list. The key is kept for the error message, as the path is out of scope by
// then.
struct PendingTransition {
    AnimatorTransitionDef* def;
    std::string to;
    std::string key;
};

// Reads one transition, from a state or from the any-state list. The parameters of c must be
// complete, since conditions are bound to them here, and t must keep its address until the
// destinations are resolved, since pending stores a pointer to it.
void ParseTransition(const json& j, const std::string& at, const AnimatorController& c, AnimatorTransitionDef& t,
                     std::vector<PendingTransition>& pending) {
    RequireObject(j, at.substr(0, at.size() - 1));
    pending.push_back({&t, String(j, "to", at, true), at + "to"});
    // An explicit null counts as no exit time, the same as leaving the key out.
    if (const json* exit = Get(j, "exitTime"); exit && !exit->is_null()) {
        t.hasExitTime = true;
        t.exitTime = Number(j, "exitTime", at, 1);
        if (t.exitTime < 0) Fail(at + "exitTime", "must not be negative");
    }
    // A negative duration is raised to 0 rather than refused, unlike a negative exit time: -0.5 is
    // stored as 0.
    t.duration = std::max(0.0f, Number(j, "duration", at, 0.1f));
    t.fixedDuration = Bool(j, "fixedDuration", at, true);
    t.offset = Number(j, "offset", at, 0);
    const json& conditions = Array(j, "conditions", at);
    for (size_t i = 0; i < conditions.size(); ++i) {
        const std::string cat = Index(at, "conditions", i);
        RequireObject(conditions[i], cat.substr(0, cat.size() - 1));
        AnimatorCondition cond;
        cond.parameter = String(conditions[i], "parameter", cat, true);
        // The index is stored so that the condition can reach its parameter without a search by
        // name. It stays valid because the parameter list no longer changes at this point.
        cond.parameterIndex = c.FindParameter(cond.parameter);
        if (cond.parameterIndex < 0) Fail(cat + "parameter", "no parameter named \"" + cond.parameter + "\"");
        const auto type = c.parameters[size_t(cond.parameterIndex)].type;
        const std::string mode = String(conditions[i], "mode", cat);
        const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        // Without a mode the parameter's type decides: a bool or trigger is tested for being set,
        // a float or int for being above the threshold.
        if (mode.empty())
            cond.mode = flag ? ConditionMode::If : ConditionMode::Greater;
        else if (mode == "if")
            cond.mode = ConditionMode::If;
        else if (mode == "ifNot")
            cond.mode = ConditionMode::IfNot;
        else if (mode == "greater")
            cond.mode = ConditionMode::Greater;
        else if (mode == "less")
            cond.mode = ConditionMode::Less;
        else if (mode == "equals")
            cond.mode = ConditionMode::Equals;
        else if (mode == "notEqual")
            cond.mode = ConditionMode::NotEqual;
        else
            Fail(cat + "mode", "unknown mode \"" + mode + "\" (if, ifNot, greater, less, equals, notEqual)");
        // Modes come in two families, and each suits one family of parameters: "greater" on a bool
        // fails here, and so does "if" on a float.
        const bool flagMode = cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
        if (flag != flagMode) Fail(cat + "mode", "\"" + mode + "\" does not suit parameter \"" + cond.parameter + "\"");
        if (type == AnimatorParameterType::Trigger && cond.mode == ConditionMode::IfNot)
            Fail(cat + "mode", "a trigger can only be tested with \"if\"");
        // Floats may be compared with "greater" and "less" only; exact equality is kept for ints.
        if ((cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEqual) &&
            type != AnimatorParameterType::Int)
            Fail(cat + "mode", "\"" + mode + "\" needs an int parameter");
        // Numeric modes must state their threshold, while for "if" and "ifNot" it is optional and
        // defaults to 0.
        cond.threshold = Number(conditions[i], "threshold", cat, 0, !flagMode);
        t.conditions.push_back(cond);
    }
    // With neither a condition nor an exit time, nothing would say when to leave the state.
    // Any-state transitions are also refused an exit time by Build, so those end up needing at
    // least one condition.
    if (!t.hasExitTime && t.conditions.empty())
        Fail(at + "conditions", "a transition needs conditions or an exit time");
}

// Builds the whole controller or throws at the first error. The label is used only to derive a
// name when the data gives none.
std::shared_ptr<AnimatorController> Build(const json& root, std::string_view label) {
    auto c = std::make_shared<AnimatorController>();
    RequireObject(root, "(top)");
    c->name = String(root, "name", "");
    if (c->name.empty()) {
        std::string base(label);
        // Cuts at the last slash and then at the first dot, so "animators/hero.v2.json" gives
        // "hero".
        if (auto slash = base.find_last_of('/'); slash != std::string::npos) base = base.substr(slash + 1);
        if (auto dot = base.find('.'); dot != std::string::npos) base = base.substr(0, dot);
        c->name = base;
    }
    const json& params = Array(root, "parameters", "");
    for (size_t i = 0; i < params.size(); ++i) {
        const std::string at = Index("", "parameters", i);
        RequireObject(params[i], at.substr(0, at.size() - 1));
        AnimatorParameterDef p;
        p.name = String(params[i], "name", at, true);
        p.hash = StringHash(p.name);
        // The lookup compares hashes, so two different names with the same hash are refused too.
        // That keeps later lookups by hash unambiguous.
        if (c->FindParameter(p.name) >= 0) Fail(at + "name", "parameter \"" + p.name + "\" is declared twice");
        const std::string type = String(params[i], "type", at, true);
        if (type == "float")
            p.type = AnimatorParameterType::Float, p.defaultFloat = Number(params[i], "default", at, 0);
        else if (type == "int")
            p.type = AnimatorParameterType::Int, p.defaultInt = Integer(params[i], "default", at, 0);
        else if (type == "bool")
            p.type = AnimatorParameterType::Bool, p.defaultBool = Bool(params[i], "default", at, false);
        else if (type == "trigger")
            p.type = AnimatorParameterType::Trigger;
        else
            Fail(at + "type", "unknown type \"" + type + "\" (float, int, bool, trigger)");
        c->parameters.push_back(p);
    }
    const json& layers = Array(root, "layers", "", true);
    if (layers.empty()) Fail("layers", "a controller needs at least one layer");
    std::vector<PendingTransition> pending;
    // Sized once up front and filled in place, so references into the list hold while the layers
    // are read.
    c->layers.resize(layers.size());
    for (size_t l = 0; l < layers.size(); ++l) {
        const std::string at = Index("", "layers", l);
        RequireObject(layers[l], at.substr(0, at.size() - 1));
        AnimatorLayerDef& layer = c->layers[l];
        layer.name = String(layers[l], "name", at, true);
        for (size_t other = 0; other < l; ++other)
            if (c->layers[other].name == layer.name) Fail(at + "name", "layer \"" + layer.name + "\" appears twice");
        // The first layer counts fully unless told otherwise, and further layers start at 0 until
        // something raises them. Values outside 0..1 are clamped: 1.5 becomes 1.
        layer.defaultWeight = std::clamp(Number(layers[l], "weight", at, l == 0 ? 1.0f : 0.0f), 0.0f, 1.0f);
        const json& states = Array(layers[l], "states", at, true);
        if (states.empty()) Fail(at + "states", "a layer needs at least one state");
        // Must not grow after this: pending holds pointers to transitions inside these states
        // until the layer is finished.
        layer.states.resize(states.size());
        for (size_t s = 0; s < states.size(); ++s) {
            const std::string sat = Index(at, "states", s);
            const json& sj = states[s];
            RequireObject(sj, sat.substr(0, sat.size() - 1));
            AnimatorStateDef& st = layer.states[s];
            st.name = String(sj, "name", sat, true);
            // Names must be unique within a layer, so that a transition's target or the default
            // state matches one state at most. Two layers may use the same state name; the full
            // path tells them apart.
            for (size_t other = 0; other < s; ++other)
                if (layer.states[other].name == st.name) Fail(sat + "name", "state \"" + st.name + "\" appears twice");
            st.fullPath = layer.name + "." + st.name;
            st.tag = String(sj, "tag", sat);
            st.nameHash = StringHash(st.name);
            st.fullPathHash = StringHash(st.fullPath);
            st.tagHash = StringHash(st.tag);
            st.loop = Bool(sj, "loop", sat, false);
            ParseMotion(sj, sat, st.motion);
            // ParseMotion puts "speed" in the motion, but for a state it belongs to the state
            // itself. It is moved and the motion reset to 1, so that the factor is not held in
            // both places. Blend children keep theirs in the motion.
            st.speed = st.motion.speed;
            st.motion.speed = 1;
            st.speedParameter = String(sj, "speedParameter", sat);
            if (!st.speedParameter.empty()) {
                st.speedParameterIndex = c->FindParameter(st.speedParameter);
                if (st.speedParameterIndex < 0 ||
                    c->parameters[size_t(st.speedParameterIndex)].type != AnimatorParameterType::Float)
                    Fail(sat + "speedParameter", "no float parameter named \"" + st.speedParameter + "\"");
            }
            if (const json* blend = Get(sj, "blend")) {
                const std::string bat = sat + "blend.";
                RequireObject(*blend, sat + "blend");
                const std::string type = String(*blend, "type", bat, true);
                if (type == "1d")
                    st.blend = BlendType::Blend1D;
                else if (type == "2d")
                    st.blend = BlendType::Blend2D;
                else
                    Fail(bat + "type", "unknown blend \"" + type + "\" (1d, 2d)");
                // Reads a parameter name from the blend and binds it to its index. Only floats
                // will do, so an int parameter is reported in the same way as an unknown one.
                auto parameter = [&](const char* key, std::string& name, int& index) {
                    name = String(*blend, key, bat, true);
                    index = c->FindParameter(name);
                    if (index < 0 || c->parameters[size_t(index)].type != AnimatorParameterType::Float)
                        Fail(bat + key, "no float parameter named \"" + name + "\"");
                };
                // A 1D blend leaves the Y name empty and its index at -1.
                if (st.blend == BlendType::Blend1D) {
                    parameter("parameter", st.blendParameterX, st.blendIndexX);
                } else {
                    parameter("parameterX", st.blendParameterX, st.blendIndexX);
                    parameter("parameterY", st.blendParameterY, st.blendIndexY);
                }
                const json& children = Array(*blend, "children", bat, true);
                if (children.empty()) Fail(bat + "children", "a blend needs at least one child");
                for (size_t k = 0; k < children.size(); ++k) {
                    const std::string kat = Index(bat, "children", k);
                    RequireObject(children[k], kat.substr(0, kat.size() - 1));
                    BlendChild child;
                    // Preset before parsing so that a child without a length takes the state's:
                    // with a state of length 2, a child giving none gets 2 and one giving 1.5
                    // keeps 1.5.
                    child.motion.length = st.motion.length;
                    ParseMotion(children[k], kat, child.motion);
                    if (st.blend == BlendType::Blend1D) {
                        child.threshold = Number(children[k], "threshold", kat, 0, true);
                        // Equal neighbours pass, so code that divides by the gap between two
                        // thresholds has to allow for a gap of 0.
                        if (!st.children.empty() && child.threshold < st.children.back().threshold)
                            Fail(kat + "threshold", "thresholds must come in ascending order");
                    } else {
                        child.position = Vec2(children[k], "position", kat);
                    }
                    st.children.push_back(std::move(child));
                }
            }
            const json& events = Array(sj, "events", sat);
            for (size_t e = 0; e < events.size(); ++e) {
                const std::string eat = Index(sat, "events", e);
                RequireObject(events[e], eat.substr(0, eat.size() - 1));
                AnimationEventDef ev;
                ev.time = Number(events[e], "time", eat, 0, true);
                if (ev.time < 0 || ev.time > 1) Fail(eat + "time", "must be within 0..1");
                ev.op = String(events[e], "op", eat, true);
                if (const json* arg = Get(events[e], "arg")) ev.arg = ParseArg(*arg, eat + "arg");
                st.events.push_back(std::move(ev));
            }
            // Events may be listed in any order in the data. The stable sort keeps file order
            // among equal times: a at 0.8, b at 0.2 and c at 0.2 become b, c, a.
            std::stable_sort(st.events.begin(), st.events.end(),
                             [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
            const json& behaviours = Array(sj, "behaviours", sat);
            for (size_t b = 0; b < behaviours.size(); ++b) {
                const std::string bat = Index(sat, "behaviours", b);
                RequireObject(behaviours[b], bat.substr(0, bat.size() - 1));
                // The settings hold the entire entry as text, "type" included, so that settings
                // particular to a type need no knowledge here.
                st.behaviours.push_back({String(behaviours[b], "type", bat, true), behaviours[b].dump()});
            }
            const json& transitions = Array(sj, "transitions", sat);
            // Sized before parsing, because each ParseTransition call stores the address of its
            // element; growing the list one by one would leave those pointers dangling.
            st.transitions.resize(transitions.size());
            for (size_t t = 0; t < transitions.size(); ++t)
                ParseTransition(transitions[t], Index(sat, "transitions", t), *c, st.transitions[t], pending);
        }
        const json& any = Array(layers[l], "anyState", at);
        layer.anyStateTransitions.resize(any.size());
        for (size_t t = 0; t < any.size(); ++t) {
            const std::string tat = Index(at, "anyState", t);
            ParseTransition(any[t], tat, *c, layer.anyStateTransitions[t], pending);
            if (layer.anyStateTransitions[t].hasExitTime)
                Fail(tat + "exitTime", "transitions from any state take no exit time");
        }
        // Destinations are resolved per layer, once all its states are known.
        for (auto& p : pending) {
            // The -1 marks "not found" and becomes an error below, so a finished controller has a
            // valid destination in every transition.
            p.def->destination = -1;
            for (size_t s = 0; s < layer.states.size(); ++s)
                if (layer.states[s].name == p.to) p.def->destination = int(s);
            if (p.def->destination < 0) Fail(p.key, "no state named \"" + p.to + "\" in layer \"" + layer.name + "\"");
        }
        // Without this, the next layer would look up these transitions again among its own states.
        pending.clear();
        // Left out or empty, the default is state 0, which exists because an empty state list was
        // refused above.
        const std::string def = String(layers[l], "defaultState", at);
        layer.defaultState = 0;
        if (!def.empty()) {
            layer.defaultState = -1;
            for (size_t s = 0; s < layer.states.size(); ++s)
                if (layer.states[s].name == def) layer.defaultState = int(s);
            if (layer.defaultState < 0) Fail(at + "defaultState", "no state named \"" + def + "\"");
        }
    }
    return c;
}

} // namespace

// Exceptions end here: those from the readers and those from the JSON library both become error
// text and a null result.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text, std::string_view label,
                                                                    std::string& error) {
    json root;
    if (!Resources::ParseJson(text, label, root, error)) return nullptr;
    try {
        return Build(root, label);
    } catch (DataError& e) {
        // Fail leaves the file blank because the readers do not know it, so the label is filled in
        // before the message is made.
        e.file = std::string(label);
        error = e.ToString();
    } catch (const json::exception& e) {
        error = Str(label, ": ", e.what());
    }
    return nullptr;
}

namespace {
// Controllers that scene data names are loaded once and shared: each animator keeps its own state.
[[maybe_unused]] const bool controllerLoader = [] {
    // Runs during static initialisation; the constant exists only to give the lambda a reason to
    // be called.
    ResourceCache<const AnimatorController>::Shared().SetLoader(AnimatorController::Load);
    return true;
}();
} // namespace

// The name is checked as part of the full relative path, before anything is read. That path is
// also the label, so error messages show it and an unnamed controller is called after its file.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view name, std::string& error) {
    const std::string relative = Str("animators/", name, ".json");
    if (!Resources::IsSafeRelativePath(relative)) {
        error = Str("Animator controller \"", name, "\": refused name");
        return nullptr;
    }
    std::string text;
    if (!Resources::LoadText(relative, text, error)) return nullptr;
    return Parse(text, relative, error);
}

// Returns the index into parameters, or -1. Build refuses parameters that share a hash, so at most
// one can match in a parsed controller.
int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return int(i);
    return -1;
}
int AnimatorController::FindParameter(std::string_view n) const { return FindParameter(StringHash(n)); }
int AnimatorController::FindLayer(std::string_view n) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == n) return int(i);
    return -1;
}
// A layer index out of range gives -1 like an unknown state, so the result of a failed FindLayer
// can be passed straight in.
int AnimatorController::FindState(int layer, int hash) const {
    if (layer < 0 || layer >= int(layers.size())) return -1;
    const auto& states = layers[size_t(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash || states[i].fullPathHash == hash) return int(i);
    return -1;
}

} // namespace nh
