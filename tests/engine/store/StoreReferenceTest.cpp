/*
 * Saves references to scene objects into a store file and checks which live objects they give back
 * when loaded. A reference is written as the stable id of its object and looked up in the current
 * world on reading, so the tests destroy the saved objects and make new ones under the same ids
 * before comparing addresses. Records reach the file in two ways, through a StoreFields function
 * or through the component registry, and both carry references. A reference that cannot be
 * resolved reads as empty and leaves a warning in the fixture's log, while the rest of its record
 * still loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/store/KeyValueFile.h"
#include "tests/engine/store/StoreTestFolder.h"
#include "tests/support/WorldFixture.h"

namespace nh {

// A record registered with the component registry rather than through StoreFields.
struct StoreTestTrap {
    bool isSetup = false;
    Vector3 position;
    Ref<Transform> parent;
};
// The type name given here is also the one stored with the data: TypeOf reports
// "list<record<StoreTestTrap>>" for a list of these.
NH_REGISTER(StoreTestTrap, "StoreTestTrap")
    .Field("isSetup", &StoreTestTrap::isSetup)
    .Field("position", &StoreTestTrap::position)
    .Field("parent", &StoreTestTrap::parent);

namespace {

class Lockable : public Component {};

// Shaped like a saved item: references to a parent transform and a puzzle component.
struct SavedItem {
    static constexpr std::string_view StoreTypeName = "SavedItem";
    // Because self is deduced, this one field list can serve both a const record being saved and a
    // mutable one being filled.
    static void StoreFields(auto& self, auto& fields) {
        fields("placedInPuzzle", self.placedInPuzzle);
        fields("parent", self.parent);
        fields("position", self.position);
    }
    Ref<Lockable> placedInPuzzle;
    Ref<Transform> parent;
    Vector3 position;
};

class StoreReferences : public test::WorldFixture {
protected:
    // The object belongs to the world, so the returned reference is good only until that object is
    // destroyed.
    GameObject& MakeWithId(const std::string& name, const std::string& id) {
        GameObject& object = Make(name);
        object.SetStableId(id);
        return object;
    }

    test::StoreTestFolder folder;
};

TEST_F(StoreReferences, ReferencesResolveByStableIdAgainstTheScenesLoadedWhenRead) {
    GameObject& shelf = MakeWithId("Shelf", "shelf-1");
    GameObject& safe = MakeWithId("Safe", "safe-1");
    safe.AddComponent<Lockable>();
    {
        // The inner scope ends this file object before a second one opens the same settings, so
        // the values checked later come from what Sync wrote and not from this object's memory.
        KeyValueFile file(folder.Settings());
        file.Save(
            "Key",
            SavedItem{Ref<Lockable>(safe.GetComponent<Lockable>()), Ref<Transform>(&shelf.transform()), {1, 2, 3}});
        // The null in the middle must keep its place, so that the safe is still at index 2 after
        // loading.
        file.Save("Objects", std::vector<Ref<GameObject>>{&shelf, nullptr, &safe});
        ASSERT_TRUE(file.Sync());
    }
    // The scene is loaded again: new objects with the same ids; one of them starts inactive.
    world().DestroyImmediate(shelf);
    // Both old objects go before their ids are used again, otherwise two live objects would answer
    // to one id.
    world().DestroyImmediate(safe);
    GameObject& newShelf = MakeWithId("Shelf", "shelf-1");
    GameObject& newSafe = MakeWithId("Safe", "safe-1");
    newSafe.AddComponent<Lockable>();
    // An inactive object must still be found by its id, here through its component and directly in
    // the list.
    newSafe.SetActive(false);

    KeyValueFile file(folder.Settings());
    const SavedItem item = file.Load("Key", SavedItem{});
    EXPECT_EQ(item.parent.Get(), &newShelf.transform());
    EXPECT_EQ(item.placedInPuzzle.Get(), newSafe.GetComponent<Lockable>());
    EXPECT_EQ(item.position.y, 2.0f);
    const auto objects = file.Load("Objects", std::vector<Ref<GameObject>>{});
    // This has to stop the test on failure, since the lines below index up to 2.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].Get(), &newShelf);
    EXPECT_FALSE(objects[1]);
    EXPECT_EQ(objects[2].Get(), &newSafe);
}

// Three routes to an empty reference: no id at save time, an id whose object is gone at load time,
// and a saved null.
TEST_F(StoreReferences, AnObjectThatIsGoneOrHasNoStableIdReadsAsNoneWithAWarning) {
    GameObject& spawned = Make("SpawnedAtRunTime");
    GameObject& door = MakeWithId("Door", "door-1");
    KeyValueFile file(folder.Settings());
    file.Save("spawned", Ref<GameObject>(&spawned));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'SpawnedAtRunTime' has no stable id"));
    file.Save("door", Ref<Transform>(&door.transform()));
    file.Save("lock", Ref<Lockable>(nullptr));
    world().DestroyImmediate(door);

    // The default passed in is a live object, so an empty result proves that the saved empty
    // reference was used and not the default.
    EXPECT_FALSE(file.Load("spawned", Ref<GameObject>(&spawned)));
    EXPECT_FALSE(file.Load("door", Ref<Transform>()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "key 'door': no loaded object has the stable id 'door-1'"));
    EXPECT_FALSE(file.Load("lock", Ref<Lockable>()));
}

TEST_F(StoreReferences, RegisteredRecordsRoundTripWithTheirReferences) {
    GameObject& hall = MakeWithId("Hall", "hall");
    GameObject& cellar = MakeWithId("Cellar", "cellar");
    {
        KeyValueFile file(folder.Settings());
        file.Save("Traps", std::vector<StoreTestTrap>{{true, {1, 2, 3}, &hall.transform()},
                                                      {false, {4, 5, 6}, &cellar.transform()}});
        ASSERT_TRUE(file.Sync());
    }
    EXPECT_EQ(KeyValueFile(folder.Settings()).TypeOf("Traps"), "list<record<StoreTestTrap>>");
    world().DestroyImmediate(hall);
    world().DestroyImmediate(cellar);
    // Only the hall is made again, which leaves the id 'cellar' without an owner when the list
    // loads.
    GameObject& newHall = MakeWithId("Hall", "hall");

    const auto traps = KeyValueFile(folder.Settings()).Load("Traps", std::vector<StoreTestTrap>{});
    ASSERT_EQ(traps.size(), 2u);
    EXPECT_TRUE(traps[0].isSetup);
    EXPECT_EQ(traps[0].parent.Get(), &newHall.transform());
    EXPECT_EQ(traps[1].position.z, 6.0f);
    EXPECT_FALSE(traps[1].parent) << "the cellar is not loaded: the record still loads, without it";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no loaded object has the stable id 'cellar'"));
}

} // namespace
} // namespace nh
