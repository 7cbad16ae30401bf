/*
 * Checks a disk item's wet flag in two places: the save slot, and the graph tasks that read or
 * change a disk through the graph's object. The tests share one save cache, which the fixture
 * resets on both sides of each test, and one graph context, which has to name an object before a
 * task runs.
 */
#include "interactables/DiskItem.h"

#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/graph/Task.h"
#include "tests/interactables/ItemRig.h"

namespace nh::test {
namespace {

using OrsolinClone::DiskItem;
using OrsolinClone::ItemInteractable;

class DiskItemTest : public ItemRig {
protected:
    // The cache is reached through a static call and outlives the fixture, so a key left by one
    // test could be read by the next.
    DiskItemTest() { SaveFile::Reset(); }
    ~DiskItemTest() override { SaveFile::Reset(); }

    // Runs a task with `object` as its graph's object.
    template <class T>
    Status Run(T& task, GameObject& object) {
        context.agent = &object;
        task.SetContext(&context);
        return task.Tick();
    }

    GraphContext context;
};

TEST_F(DiskItemTest, TheWetFlagRoundTripsThroughTheSlotAndAMissingOrMistypedKeyKeepsIt) {
    DiskItem& disk = MakeItem<DiskItem>("Disk", {0, 0.05f, 1});
    disk.Wet = true;
    disk.SaveUniqueData("Disk");
    EXPECT_TRUE(SaveFile::GetCache().Load("Disk_isWet", false));
    disk.Wet = false;
    disk.LoadUniqueData("Disk");
    EXPECT_TRUE(disk.Wet);
    disk.LoadUniqueData("OtherDisk");
    EXPECT_TRUE(disk.Wet);

    // A string under a key that is read as a bool must leave Wet as it was, and the log must name
    // the key.
    SaveFile::GetCache().Save("Odd_isWet", std::string("yes"));
    disk.LoadUniqueData("Odd");
    EXPECT_TRUE(disk.Wet);
    EXPECT_TRUE(log.Contains("\"Odd_isWet\""));
}

TEST_F(DiskItemTest, TheTasksReadTheNumberSetWetnessAndTextsByNumberAndTreatOtherItemsAsDry) {
    DiskItem& first = MakeItem<DiskItem>("Disk1", {0, 0.05f, 1}, [](DiskItem& d) { d.DiskNumber = 1; });
    DiskItem& second = MakeItem<DiskItem>("Disk2", {1, 0.05f, 1}, [](DiskItem& d) { d.DiskNumber = 2; });
    ItemInteractable& key = MakeItem<ItemInteractable>("Key", {2, 0.05f, 1});

    struct Case {
        GameObject* agent;
        int number;
        const char* examine;
    } cases[] = {{&first.gameObject(), 1, "one"}, {&second.gameObject(), 2, "two"}, {&key.gameObject(), -1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        GraphTasks::ReadDiskNumber read;
        EXPECT_EQ(Run(read, *c.agent), Status::Success);
        EXPECT_EQ(read.DiskNumber.value(), c.number);
        GraphTasks::DiskWetCheck dry;
        // Check is called directly here, not through Run, so the context is filled by hand.
        context.agent = c.agent;
        dry.SetContext(&context);
        EXPECT_FALSE(dry.Check());
        // The plain item has no disk to wet: it reads as number -1 and dry, and the rest of the
        // loop needs a DiskItem.
        if (c.number < 0) continue;
        GraphTasks::DiskWetChange wet;
        wet.Wet = Param<bool>(true);
        wet.ExamineStringNewDisc1 = Param<std::string>("one");
        wet.Examine1GUID = Param<std::string>("guid-one");
        wet.ExamineStringNewDisc2 = Param<std::string>("two");
        wet.Examine2GUID = Param<std::string>("guid-two");
        EXPECT_EQ(Run(wet, *c.agent), Status::Success);
        DiskItem& disk = *c.agent->GetComponent<DiskItem>();
        EXPECT_TRUE(disk.Wet);
        // All four texts are given to both disks, so the disk's own number picks the pair: disk 2
        // must end with "two" and "guid-two".
        EXPECT_EQ(disk.ExamineString, c.examine);
        EXPECT_EQ(disk.ExamineStringGUID, std::string("guid-") + c.examine);
        GraphTasks::DiskWetCheck check;
        check.SetContext(&context);
        EXPECT_TRUE(check.Check());
    }
}

} // namespace
} // namespace nh::test
