/*
 * Provides a component with many kinds of fields for the reflection tests to read, write and copy.
 * Its operations do no more than append a line of text to the list inherited from ProbeBase, so a
 * test can compare both the order of calls and the converted arguments.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/object/Transform.h"
#include "engine/reflect/SceneEvent.h"

namespace nh::test {

// The gap before 5 leaves numbers such as 3 without a name and shows that values are not list
// positions.
enum class ProbeMode { Idle, Hunting = 5 };

struct ProbeWaypoint {
    std::string name;
    Vector3 at;
    std::vector<int> marks;
};

// Records every named operation called on it, as "Op arg".
class ProbeBase : public Component {
public:
    float baseValue = 0;
    std::vector<std::string> calls;
    void Reset() { calls.push_back("Reset"); }
};

// One field of every kind the registry supports.
class FieldProbe : public ProbeBase {
public:
    bool flag = false;
    int count = 0;
    // Holds 0 to 255, so a JSON value of 300 must be refused as out of range.
    uint8_t small = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    ProbeMode mode = ProbeMode::Idle;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion turn;
    Color tint;
    Ref<GameObject> other;
    Ref<Transform> hinge;
    Ref<FieldProbe> peer;
    std::vector<int> counts;
    std::vector<bool> flags;
    std::vector<Ref<GameObject>> others;
    ProbeWaypoint waypoint;
    std::vector<ProbeWaypoint> route;
    SceneEvent onUsed;
    SceneEvent1<float> onLevel;

    void Ping() { calls.push_back("Ping"); }
    void SetFlag(bool value) { calls.push_back(value ? "SetFlag true" : "SetFlag false"); }
    void SetCount(int value) { calls.push_back("SetCount " + std::to_string(value)); }
    void SetSpeed(float value) { calls.push_back("SetSpeed " + std::to_string(value)); }
    void SetLabel(const std::string& value) { calls.push_back("SetLabel " + value); }
    void Follow(GameObject* target) { calls.push_back("Follow " + (target ? target->name() : std::string("null"))); }
    // Takes a Ref where Follow takes a plain pointer, so both ways to receive an object are
    // covered; either one records "null" instead of following an empty reference.
    void Watch(Ref<FieldProbe> target) { calls.push_back("Watch " + (target ? target->name() : std::string("null"))); }
};

} // namespace nh::test
