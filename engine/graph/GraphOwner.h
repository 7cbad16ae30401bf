#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graph/Blackboard.h"
#include "engine/graph/Graph.h"
#include "engine/object/Component.h"

namespace nh {

struct DataError;
using GraphError = DataError;

// Normal: ticked once a frame in Update; LateUpdate / FixedUpdate likewise; Manual: only by Tick().
enum class UpdateMode { Normal = 0, LateUpdate = 1, FixedUpdate = 2, Manual = 3 };

// Runs one graph (a file from assets/graphs, or one built in code) on its object. The object is the
// tasks' agent. The blackboard is the one set in `blackboard` (possibly shared with other owners) or
// else the object's own Blackboard component, added when missing.
class GraphOwner : public Component {
public:
    GraphOwner();
    ~GraphOwner() override;

    // Scene data.
    std::string graphFile;     // relative to assets/graphs
    bool startOnEnable = true; // otherwise the graph waits for StartGraph
    UpdateMode updateMode = UpdateMode::Normal;
    Ref<Blackboard> blackboard;

    // Replaces the graph by one built in code (the running one is stopped first).
    void SetGraph(std::unique_ptr<Graph> graph);
    // Loads `graphFile` now; false (with the errors logged and kept) when it cannot be loaded.
    bool LoadGraph();
    const std::vector<std::string>& loadErrors() const { return loadErrors_; }
    Graph* graph() const { return graph_.get(); }

    // Starts the graph (loading it on first use); the first step runs inside this call. On a paused
    // graph this resumes it.
    void StartGraph();
    void StopGraph();
    void PauseGraph();
    void ResumeGraph();
    void RestartGraph();
    // One tick, in any update mode (manual-mode graphs advance only through this).
    void Tick();
    // Stops and frees the graph; the next start loads it again.
    void CleanUp();

    // Handled before this returns: transitions and the entered states' first steps run inside the
    // call. False when no state (and no listening condition) took the event.
    bool SendEvent(std::string_view name);
    bool SendEvent(std::string_view name, Value value, Object* sender = nullptr);

    void SetUpdateMode(UpdateMode mode) { updateMode = mode; }
    Blackboard* activeBlackboard() const { return context_.blackboard.Get(); }
    // The innermost current state's name (empty when none or not running).
    std::string currentStateName() const;
    Status status() const;
    bool isRunning() const;
    bool isPaused() const;

    void AddListener(GraphEventListener* listener);
    void RemoveListener(GraphEventListener* listener);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    class BusyScope;
    void Retire();
    void PrepareContext();
    bool EnsureGraph();

    GraphContext context_; // declared before the graph: tasks reach it while they are destroyed
    std::unique_ptr<Graph> graph_;
    std::vector<std::unique_ptr<Graph>> retired_;
    int busy_ = 0;
    std::vector<std::string> loadErrors_;
    bool loadTried_ = false;
    bool fromCode_ = false;
};

} // namespace nh
