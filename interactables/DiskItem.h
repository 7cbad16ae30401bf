#pragma once

#include <string>

#include "engine/graph/Task.h"
#include "interactables/ItemInteractable.h"

namespace OrsolinClone {

// A numbered disk that puzzle graphs read and may get wet. Its wet flag is kept in the current save
// slot under "<save key>_isWet"; the number is scene data.
class DiskItem : public ItemInteractable {
public:
    int DiskNumber = 0;
    bool Wet = false;

    // A missing key keeps the current flag; a key holding something else is reported and ignored.
    void SaveUniqueData(const std::string& saveKey) override;
    void LoadUniqueData(const std::string& saveKey) override;
};

} // namespace OrsolinClone

namespace GraphTasks {

// The agent's disk number, or -1 when the agent is no disk.
class ReadDiskNumber : public nh::ActionTaskOf<OrsolinClone::ItemInteractable> {
public:
    nh::Param<int> DiskNumber{0};

protected:
    void OnExecute() override;
};

// Sets the disk's wet flag and its examine text: disk 1 takes the first pair of texts, any other
// number the second.
class DiskWetChange : public nh::ActionTaskOf<OrsolinClone::DiskItem> {
public:
    nh::Param<bool> Wet{false};
    nh::Param<std::string> ExamineStringNewDisc1, Examine1GUID, ExamineStringNewDisc2, Examine2GUID;

protected:
    void OnExecute() override;
};

// True exactly when the agent is a disk that is wet.
class DiskWetCheck : public nh::ConditionTaskOf<OrsolinClone::ItemInteractable> {
protected:
    bool OnCheck() override;
};

} // namespace GraphTasks
