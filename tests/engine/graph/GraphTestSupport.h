#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

inline std::vector<std::string>& GraphJournal() {
    static std::vector<std::string> journal;
    return journal;
}

// An action that records its hooks as "<label>.<hook>" and ends at once unless `hold` is set; a
// held probe is reachable by label so a test can end it from outside.
class ProbeAction : public ActionTask {
public:
    Param<std::string> label;
    Param<bool> hold{false};
    Param<bool> succeed{true};

    static std::map<std::string, ProbeAction*>& Running() {
        static std::map<std::string, ProbeAction*> running;
        return running;
    }
    ~ProbeAction() override { Forget(); }

protected:
    void OnExecute() override {
        Write("execute");
        if (!hold.value())
            EndAction(succeed.value());
        else
            Running()[label.value()] = this;
    }
    void OnUpdate() override { Write("update"); }
    void OnStop(bool interrupted) override {
        Write(interrupted ? "interrupted" : "stop");
        Forget();
    }
    void OnPause() override { Write("pause"); }

private:
    void Write(const char* hook) { GraphJournal().push_back(label.value() + "." + hook); }
    void Forget() {
        auto it = Running().find(label.value());
        if (it != Running().end() && it->second == this) Running().erase(it);
    }
};

// A condition that reads `value` and records enable / disable; with `sends` it first sends that event
// to its own graph.
class FlagCondition : public ConditionTask {
public:
    Param<bool> value;
    Param<std::string> label;
    Param<std::string> sends;

protected:
    bool OnCheck() override {
        if (!sends.value().empty()) SendEvent(sends.value());
        return value.value();
    }
    void OnEnable() override { Write(".enable"); }
    void OnDisable() override { Write(".disable"); }

private:
    void Write(const char* hook) {
        if (!label.value().empty()) GraphJournal().push_back(label.value() + hook);
    }
};

class Lantern : public Component {};

// An action whose agent must be a Lantern.
class LanternAction : public ActionTaskOf<Lantern> {
protected:
    void OnExecute() override {
        GraphJournal().push_back("lantern.execute");
        EndAction(agent() != nullptr);
    }
};

// Frees its own graph from inside its execution (as a clean-up handler may).
class CleanUpAction : public ActionTask {
protected:
    void OnExecute() override {
        owner()->CleanUp();
        EndAction(true);
    }
};

inline void RegisterTestTasks() {
    static bool done = false;
    if (done) return;
    done = true;
    TaskRegistry::Action<ProbeAction>("Probe")
        .Param("label", &ProbeAction::label)
        .Param("hold", &ProbeAction::hold)
        .Param("succeed", &ProbeAction::succeed);
    TaskRegistry::Condition<FlagCondition>("Flag")
        .Param("value", &FlagCondition::value)
        .Param("label", &FlagCondition::label)
        .Param("sends", &FlagCondition::sends);
    TaskRegistry::Action<LanternAction>("LanternAction");
    TaskRegistry::Action<CleanUpAction>("CleanUpSelf");
}

class GraphFixture : public WorldFixture {
protected:
    GraphFixture() {
        RegisterTestTasks();
        GraphJournal().clear();
        ProbeAction::Running().clear();
    }

    // An owner on a new object, running the graph given as JSON text (started on enable unless told).
    GraphOwner& MakeOwner(const std::string& graphJson, UpdateMode mode = UpdateMode::Normal, bool start = true,
                          const std::string& name = "Agent") {
        GameObject& go = Make(name);
        go.SetActive(false);
        GraphOwner& owner = go.AddComponent<GraphOwner>();
        owner.updateMode = mode;
        owner.startOnEnable = start;
        GraphLoadResult result = LoadGraphText(graphJson, "test.json");
        for (const GraphError& e : result.errors) ADD_FAILURE() << e.ToString();
        owner.SetGraph(std::move(result.graph));
        go.SetActive(true);
        return owner;
    }

    static std::vector<std::string> TakeJournal() {
        std::vector<std::string> out;
        out.swap(GraphJournal());
        return out;
    }
};

} // namespace nh::test
