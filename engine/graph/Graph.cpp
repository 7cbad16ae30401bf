/*
 * Guards the run state of a graph: the public calls check status and pause, then hand over to the
 * virtual hooks. A stopped or paused graph neither ticks nor takes events.
 */
#include "engine/graph/Graph.h"

namespace nh {

void Graph::Start() {
    if (status_ == Status::Running) return;
    status_ = Status::Running;
    paused_ = false;
    OnStart();
}

void Graph::Stop() {
    if (status_ == Status::Resting) return;
    OnStop();
    status_ = Status::Resting;
    paused_ = false;
}

Status Graph::Tick() {
    if (status_ != Status::Running || paused_) return status_;
    const Status s = OnTick();
    // OnTick may have stopped this graph itself; its result must not overwrite that.
    if (status_ == Status::Running) status_ = s;
    return status_;
}

void Graph::Pause() {
    if (status_ != Status::Running || paused_) return;
    paused_ = true;
    OnPause();
}

void Graph::Resume() {
    if (!paused_) return;
    paused_ = false;
    OnResume();
}

bool Graph::SendEvent(const GraphEvent& event) {
    if (status_ != Status::Running || paused_) return false;
    return OnEvent(event);
}

} // namespace nh
