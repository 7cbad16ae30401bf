#pragma once

#include <string>
#include <vector>

#include "characters/SightDetectable.h"
#include "characters/victims/HealthVictim.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "characters/victims/VictimStates.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/render/Renderer.h"
#include "tests/characters/SensesFixture.h"

namespace nh::test {

// The graph events a graph owner heard, in order.
class HeardEvents final : public GraphEventListener {
public:
    bool OnGraphEvent(const GraphEvent& event) override {
        names.push_back(event.name);
        return false;
    }
    std::vector<std::string> names;
};

// A victim machine as the house's captives have: one state per VictimStates value writing
// "CurrentState" on entry, reached by the event of its name. A caged captive leaves its cage only by
// `cageExits` (every event when empty).
inline std::string VictimMachineJson(const std::vector<std::string>& cageExits = {}) {
    std::string states, anyState, cage;
    for (size_t i = 1; i < VictimStateNames::kVictim.size(); ++i) {
        const std::string name(VictimStateNames::kVictim[i]);
        if (!states.empty()) states += ",";
        states += R"({"name": ")" + name +
                  R"(", "actions": [{"task": "SetEnum", "params": {"variable": {"var": "CurrentState"}, "value": ")" +
                  name + R"("}}], "transitions": [)";
        if (name == "InCage" && !cageExits.empty())
            for (size_t e = 0; e < cageExits.size(); ++e)
                states += std::string(e ? "," : "") + R"({"to": ")" + cageExits[e] + R"(", "event": ")" + cageExits[e] +
                          R"("})";
        else
            for (size_t j = 1; j < VictimStateNames::kVictim.size(); ++j) {
                const std::string to(VictimStateNames::kVictim[j]);
                states += std::string(j > 1 ? "," : "") + R"({"to": ")" + to + R"(", "event": ")" + to + R"("})";
            }
        states += "]}";
    }
    return R"({"version": 1, "type": "StateMachine", "start": "InCage", "variables": [{"name": "CurrentState", "type": "Enum", "typeName": "VictimStates", "value": "None"}], "states": [)" +
           states + "]}";
}

// Captives built in code: a root with its machine, health and sight target, a model of two parts.
class VictimFixture : public SensesFixture {
protected:
    struct Captive {
        GameObject* object = nullptr;
        VictimBindData* bind = nullptr;
        GraphOwner* machine = nullptr;
        HealthVictim* health = nullptr;
        Detectable::SightDetectable* sight = nullptr;
    };

    Captive MakeCaptive(const std::string& name, Vector3 at = {}, const std::vector<std::string>& cageExits = {},
                        bool withMachine = true) {
        Captive c;
        c.object = &Box(name, at, AgentLayer, {0.5f, 1.6f, 0.5f});
        c.object->transform().SetPosition(at);
        if (withMachine) {
            c.machine = &c.object->AddComponent<GraphOwner>();
            c.machine->startOnEnable = false;
            GraphLoadResult loaded = LoadGraphText(VictimMachineJson(cageExits), "VictimMachine.json");
            EXPECT_TRUE(loaded.graph) << (loaded.errors.empty() ? "" : loaded.errors[0].ToString());
            c.machine->SetGraph(std::move(loaded.graph));
        }
        c.health = &c.object->AddComponent<HealthVictim>();
        c.sight = &c.object->AddComponent<Detectable::SightDetectable>();
        // A point without a collider of its own: the line that reaches the captive's body counts.
        c.sight->SightColliders = {&Make("ChestPoint", &c.object->transform()).transform()};
        c.bind = &c.object->AddComponent<VictimBindData>();
        GameObject& model = Make(name + "Model", &c.object->transform());
        Make("Torso", &model.transform()).AddComponent<MeshRenderer>();
        Make("Head", &model.transform()).AddComponent<MeshRenderer>();
        c.bind->model = &model;
        c.bind->sightDetectable = c.sight;
        c.bind->victimFsm = c.machine;
        if (c.machine) c.machine->StartGraph();
        return c;
    }
    // An owner running a graph of one empty state, so that the events sent to it reach its listeners.
    static GraphOwner& RunningOwner(GameObject& object) {
        GraphOwner& owner = object.AddComponent<GraphOwner>();
        owner.startOnEnable = false;
        owner.SetGraph(
            LoadGraphText(R"({"version": 1, "type": "StateMachine", "states": [{"name": "Wait"}]})", "wait.json")
                .graph);
        owner.StartGraph();
        return owner;
    }
    VictimCreator& MakeCreator() {
        creator = &Make("VictimCreator").AddComponent<VictimCreator>();
        return *creator;
    }
    void SendState(const Captive& c, VictimStates state) { c.machine->SendEvent(ToString(state)); }

    VictimCreator* creator = nullptr;
};

} // namespace nh::test
