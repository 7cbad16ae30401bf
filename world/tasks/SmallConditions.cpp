/*
 * Answers yes-or-no questions for graphs, here by comparing mesh names and by reading a bool from
 * another graph's blackboard. The mesh test works afresh on each check, while the blackboard test
 * stores its answer in the task and falls back on it later.
 */
#include "world/tasks/SmallConditions.h"

#include "engine/base/Log.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/render/Mesh.h"

namespace GraphTasks {

std::string MeshCheck::Describe() const {
    const nh::GameObject* object = agentObject();
    return "Check mesh <b>" + (object ? object->name() : std::string("agent")) + "</b>";
}

bool MeshCheck::OnCheck() {
    const std::shared_ptr<const nh::Mesh>& drawn = agent()->drawnMesh();
    // "None" is for the log alone; the result below also requires a drawn mesh, so this text
    // cannot produce a match.
    const std::string drawnName = drawn ? drawn->name : std::string("None");
    nh::Log::Info(drawnName, " mesh");
    const std::shared_ptr<nh::Mesh> wanted = Mesh.value();
    // The containment runs one way: a drawn "Crate Instance" matches a wanted "Crate", but a drawn
    // "Crate" does not match a wanted "Crate Instance".
    return drawn && wanted && drawnName.find(wanted->name) != std::string::npos;
}

bool CheckOtherFSMBoolean::OnCheck() {
    const nh::GraphOwner* other = Other.value().Get();
    const nh::Blackboard* board = nullptr;
    if (other) {
        // The order matters when an owner has several boards: the active one wins, then the one
        // assigned to the owner, then one found on its object.
        board = other->activeBlackboard();
        if (!board) board = other->blackboard.Get();
        if (!board) board = other->GetComponent<nh::Blackboard>();
    }
    if (const nh::Variable* found = board ? board->Find(booleanID.value()) : nullptr) {
        nh::Log::Info("Varable is not null");
        const bool* value = found->value.As<bool>();
        // A variable that exists but holds no bool gives a null pointer and stores false,
        // replacing the last answer. Only a missing owner, board or variable leaves the earlier
        // answer standing.
        retrievedVariable = value && *value;
    }
    return retrievedVariable;
}

NH_REGISTER_TASKS(SmallConditions) {
    using nh::TaskRegistry;
    TaskRegistry::Condition<MeshCheck>("MeshCheck").Param("Mesh", &MeshCheck::Mesh);
    TaskRegistry::Condition<CheckIfMobile>("CheckIfMobile");
    TaskRegistry::Condition<CheckStringIsEmpty>("CheckStringIsEmpty")
        .Param("stringToCheck", &CheckStringIsEmpty::stringToCheck);
    TaskRegistry::Condition<CheckOtherFSMBoolean>("CheckOtherFSMBoolean")
        .Param("Other", &CheckOtherFSMBoolean::Other)
        .Param("booleanID", &CheckOtherFSMBoolean::booleanID);
}

} // namespace GraphTasks
