/*
 * Ties a graph to its game object: takes the graph from an asset or from code, gives it a
 * blackboard, and passes starts, ticks and events on to it. A start goes through EnsureGraph,
 * which loads the file when needed, then PrepareContext, which fills the context_ the graph is
 * bound to, and only then starts the graph. StartGraph, Tick and SendEvent hold a BusyScope, and
 * Retire parks a replaced graph until the outermost of them ends.
 */
#include "engine/graph/GraphOwner.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/graph/GraphLoader.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

NH_REGISTER_ENUM(UpdateMode, {"Normal", UpdateMode::Normal}, {"LateUpdate", UpdateMode::LateUpdate},
                 {"FixedUpdate", UpdateMode::FixedUpdate}, {"Manual", UpdateMode::Manual});

NH_REGISTER(GraphOwner, "GraphOwner")
    .Field("graphFile", &GraphOwner::graphFile)
    .Field("startOnEnable", &GraphOwner::startOnEnable)
    .Field("updateMode", &GraphOwner::updateMode)
    .Field("blackboard", &GraphOwner::blackboard)
    .Op("StartGraph", &GraphOwner::StartGraph)
    .Op("StopGraph", &GraphOwner::StopGraph)
    .Op("PauseGraph", &GraphOwner::PauseGraph)
    .Op("ResumeGraph", &GraphOwner::ResumeGraph)
    .Op("RestartGraph", &GraphOwner::RestartGraph)
    .Op("Tick", &GraphOwner::Tick)
    .Op("SendEvent", static_cast<bool (GraphOwner::*)(std::string_view)>(&GraphOwner::SendEvent));

GraphOwner::GraphOwner() { context_.owner = this; }

GraphOwner::~GraphOwner() {
    if (graph_) graph_->Stop();
    graph_.reset();
}

// A task may replace or free its own graph while it runs (a clean-up or reload from a handler): the
// old graph then stays alive until the outermost call into it has returned.
class GraphOwner::BusyScope {
public:
    explicit BusyScope(GraphOwner& owner) : owner_(owner) { ++owner_.busy_; }
    ~BusyScope() {
        // With an event sent from inside a tick the count goes 0, 1, 2. The inner scope brings it
        // back to 1 and frees nothing; the outer one reaches 0 and frees the parked graphs.
        if (--owner_.busy_ == 0) owner_.retired_.clear();
    }

private:
    GraphOwner& owner_;
};

void GraphOwner::Retire() {
    if (!graph_) return;
    graph_->Stop();
    // A count above zero means a call into this graph may still be on the stack, so destroying it
    // here would pull it from under its caller. After the move, the reset below has nothing left
    // to free.
    if (busy_ > 0) retired_.push_back(std::move(graph_));
    graph_.reset();
}

void GraphOwner::SetGraph(std::unique_ptr<Graph> graph) {
    Retire();
    graph_ = std::move(graph);
    // Passing null leaves fromCode_ false, so a later start falls back to graphFile.
    fromCode_ = graph_ != nullptr;
    loadErrors_.clear();
    loadTried_ = true;
}

bool GraphOwner::LoadGraph() {
    loadTried_ = true;
    fromCode_ = false;
    // The old graph goes before the file is read, so a failed load leaves the owner without a
    // graph and status() answers Error.
    Retire();
    loadErrors_.clear();
    GraphLoadResult result = LoadGraphAsset(graphFile);
    for (const GraphError& e : result.errors) {
        loadErrors_.push_back(e.ToString());
        Log::Error(e.ToString());
    }
    if (!result.errors.empty()) {
        if (World* world = World::CurrentOrNull()) world->ReportDataFailed(loadErrors_.front());
        return false;
    }
    graph_ = std::move(result.graph);
    return true;
}

bool GraphOwner::EnsureGraph() {
    if (graph_) return true;
    // After a failed load, further starts give up here instead of reading the file and logging the
    // same errors again. CleanUp clears these flags, and a direct LoadGraph call ignores them.
    if (loadTried_ && (fromCode_ || !loadErrors_.empty())) return false;
    if (graphFile.empty()) {
        if (!loadTried_) Log::Error("GraphOwner on '", gameObject().name(), "': no graph file set");
        loadTried_ = true;
        return false;
    }
    return LoadGraph();
}

void GraphOwner::PrepareContext() {
    context_.owner = this;
    context_.agent = Ref<GameObject>(&gameObject());
    Blackboard* board = blackboard.Get();
    if (!board) board = gameObject().GetComponent<Blackboard>();
    if (!board) board = &gameObject().AddComponent<Blackboard>();
    context_.blackboard = Ref<Blackboard>(board);
    context_.file = graphFile.empty() ? gameObject().name() : graphFile;
    // Only missing variables are added, so values already on the board, from an earlier run or
    // from another owner sharing it, survive a start.
    for (const VariableDecl& v : graph_->variables)
        if (!board->Find(v.name)) board->Add(v.name, v.type, v.value);
    graph_->Bind(context_);
}

void GraphOwner::StartGraph() {
    BusyScope busy(*this);
    if (!EnsureGraph()) return;
    if (graph_->isPaused()) {
        ResumeGraph();
        return;
    }
    if (graph_->isRunning()) return;
    PrepareContext();
    graph_->Stop();
    graph_->Start();
}

void GraphOwner::StopGraph() {
    if (graph_) graph_->Stop();
}

void GraphOwner::PauseGraph() {
    if (graph_) graph_->Pause();
}

void GraphOwner::ResumeGraph() {
    if (graph_) graph_->Resume();
}

void GraphOwner::RestartGraph() {
    // Without the stop, StartGraph would return early on a running graph and merely resume a
    // paused one.
    StopGraph();
    StartGraph();
}

void GraphOwner::Tick() {
    BusyScope busy(*this);
    if (graph_ && graph_->isRunning()) graph_->Tick();
}

void GraphOwner::CleanUp() {
    Retire();
    loadTried_ = false;
    fromCode_ = false;
    loadErrors_.clear();
}

bool GraphOwner::SendEvent(std::string_view name) { return SendEvent(name, Value(), nullptr); }

bool GraphOwner::SendEvent(std::string_view name, Value value, Object* sender) {
    if (!graph_ || !graph_->isRunning() || graph_->isPaused()) return false;
    BusyScope busy(*this);
    GraphEvent event{std::string(name), std::move(value), Ref<Object>(sender)};
    // Events can nest: while B is handled inside A, context_.event points to B, and afterwards to
    // A again. It must be put back before returning, since event is a local.
    const GraphEvent* outer = context_.event;
    context_.event = &event;
    bool handled = graph_->SendEvent(event);
    // Listeners may leave while they hear the event; walk a snapshot and skip the ones that left.
    std::vector<GraphEventListener*> snapshot = context_.listeners;
    for (GraphEventListener* l : snapshot)
        if (std::find(context_.listeners.begin(), context_.listeners.end(), l) != context_.listeners.end())
            handled |= l->OnGraphEvent(event);
    context_.event = outer;
    return handled;
}

std::string GraphOwner::currentStateName() const { return graph_ ? graph_->currentStateName() : std::string(); }
Status GraphOwner::status() const {
    if (!graph_) return loadErrors_.empty() ? Status::Resting : Status::Error;
    return graph_->status();
}
bool GraphOwner::isRunning() const { return graph_ && graph_->isRunning(); }
bool GraphOwner::isPaused() const { return graph_ && graph_->isPaused(); }

void GraphOwner::AddListener(GraphEventListener* listener) {
    if (std::find(context_.listeners.begin(), context_.listeners.end(), listener) == context_.listeners.end())
        context_.listeners.push_back(listener);
}

void GraphOwner::RemoveListener(GraphEventListener* listener) { std::erase(context_.listeners, listener); }

void GraphOwner::OnEnable() {
    if (startOnEnable) StartGraph();
}

// Disabling stops the graph rather than pausing it, so enabling the object again starts it afresh,
// provided startOnEnable is set.
void GraphOwner::OnDisable() { StopGraph(); }

// Stop while the object is still whole: interrupted tasks may touch it in their stop hooks.
void GraphOwner::OnDestroy() { StopGraph(); }

void GraphOwner::Update() {
    if (updateMode == UpdateMode::Normal) Tick();
}
void GraphOwner::LateUpdate() {
    if (updateMode == UpdateMode::LateUpdate) Tick();
}
void GraphOwner::FixedUpdate() {
    if (updateMode == UpdateMode::FixedUpdate) Tick();
}

} // namespace nh
