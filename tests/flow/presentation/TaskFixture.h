#pragma once

#include <memory>

#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A director object with a graph owner whose context the tasks run in, without a graph file: tasks
// are made, given parameters and ticked by hand.
class TaskFixture : public WorldFixture {
protected:
    TaskFixture() {
        GameObject& director = Make("Director");
        graph = &director.AddComponent<GraphOwner>();
        graph->startOnEnable = false;
        context.owner = graph;
        context.agent = &director;
    }
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        return task;
    }

    GraphOwner* graph;
    GraphContext context;
};

} // namespace nh::test
