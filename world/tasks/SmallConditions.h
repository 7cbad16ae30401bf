#pragma once

#include <memory>
#include <string>

#include "engine/graph/GraphOwner.h"
#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/render/Renderer.h"

namespace nh {
class Mesh;
}

// Small conditions level graphs test.
namespace GraphTasks {

// Whether the agent draws `Mesh`: its mesh's name contains `Mesh`'s (an object's own copy of a mesh
// extends the shared one's name). Logs the agent's mesh name on every check.
class MeshCheck : public nh::ConditionTaskOf<nh::MeshRenderer> {
public:
    nh::Param<std::shared_ptr<nh::Mesh>> Mesh;

    // The label graph tools show for the task.
    std::string Describe() const;

protected:
    bool OnCheck() override;
};

// The game runs on a computer or console, where mobile-only branches are kept on purpose: always true.
class CheckIfMobile : public nh::ConditionTask {
protected:
    bool OnCheck() override { return true; }
};

class CheckStringIsEmpty : public nh::ConditionTask {
public:
    nh::Param<std::string> stringToCheck;

protected:
    bool OnCheck() override { return stringToCheck.value().empty(); }
};

// Reads the bool variable `booleanID` of another graph's blackboard. While the variable is missing it
// answers the last value it read (false before the first).
class CheckOtherFSMBoolean : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::GraphOwner>> Other;
    nh::Param<std::string> booleanID;
    bool variable = false; // kept as authored; not read
    bool retrievedVariable = false;

protected:
    bool OnCheck() override;
};

} // namespace GraphTasks
