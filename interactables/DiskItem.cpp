/*
 * Keeps a disk's wet flag in the save cache and lets puzzle graphs read the disk's number, test
 * the flag and change it. Saving and loading build the same key through one helper, so what one
 * writes the other finds. The graph tasks act on the component itself, so a change they make
 * reaches the cache only when SaveUniqueData next runs.
 */
#include "interactables/DiskItem.h"

#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

NH_REGISTER(DiskItem, "DiskItem")
    .Base<ItemInteractable>()
    .Field("DiskNumber", &DiskItem::DiskNumber)
    .Field("Wet", &DiskItem::Wet);

namespace {
std::string WetKey(const std::string& saveKey) { return saveKey + "_isWet"; }
} // namespace

void DiskItem::SaveUniqueData(const std::string& saveKey) { SaveFile::GetCache().Save(WetKey(saveKey), Wet); }

void DiskItem::LoadUniqueData(const std::string& saveKey) {
    const nh::KeyValueFile& file = SaveFile::GetCache();
    const std::string key = WetKey(saveKey);
    // Tested apart from TryLoad so that a flag never saved passes silently, and only a value of
    // the wrong type reaches the error below.
    if (!file.KeyExists(key)) return;
    if (!file.TryLoad(key, Wet))
        nh::Log::Error(file.name(), ": key \"", key, "\": holds ", file.TypeOf(key), ", not a bool; the disk stays ",
                       Wet ? "wet" : "dry");
}

} // namespace OrsolinClone

namespace GraphTasks {

namespace {
// Searches the agent's whole object, so an agent that is some other component beside the disk
// still leads to it; a null agent gives null.
const OrsolinClone::DiskItem* DiskOf(const nh::Component* agent) {
    return agent ? agent->gameObject().GetComponent<OrsolinClone::DiskItem>() : nullptr;
}
} // namespace

void ReadDiskNumber::OnExecute() {
    const OrsolinClone::DiskItem* disk = DiskOf(agent());
    DiskNumber.Set(disk ? disk->DiskNumber : -1);
    // Ends with true even when no disk was found, so a graph has to look for -1 itself.
    EndAction(true);
}

void DiskWetChange::OnExecute() {
    OrsolinClone::DiskItem& disk = *agent();
    disk.Wet = Wet.value();
    // One test picks both the text and its GUID, which keeps the two a matching pair.
    const bool first = disk.DiskNumber == 1;
    disk.ExamineString = first ? ExamineStringNewDisc1.value() : ExamineStringNewDisc2.value();
    disk.ExamineStringGUID = first ? Examine1GUID.value() : Examine2GUID.value();
    EndAction(true);
}

bool DiskWetCheck::OnCheck() {
    const OrsolinClone::DiskItem* disk = DiskOf(agent());
    return disk && disk->Wet;
}

NH_REGISTER_TASKS(Disks) {
    nh::TaskRegistry::Action<ReadDiskNumber>("ReadDiskNumber").Param("DiskNumber", &ReadDiskNumber::DiskNumber);
    nh::TaskRegistry::Action<DiskWetChange>("DiskWetChange")
        .Param("Wet", &DiskWetChange::Wet)
        .Param("ExamineStringNewDisc1", &DiskWetChange::ExamineStringNewDisc1)
        .Param("Examine1GUID", &DiskWetChange::Examine1GUID)
        .Param("ExamineStringNewDisc2", &DiskWetChange::ExamineStringNewDisc2)
        .Param("Examine2GUID", &DiskWetChange::Examine2GUID);
    nh::TaskRegistry::Condition<DiskWetCheck>("DiskWetCheck");
}

} // namespace GraphTasks
