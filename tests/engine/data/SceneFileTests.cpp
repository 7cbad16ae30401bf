/*
 * Checks how scene, template and build-list JSON becomes live objects, and that a bad file changes
 * nothing. The fixture writes a layer list, two templates and a Start scene, then installs a
 * FileSceneSource; tests add their own scene files and load them with LoadSceneNow, or pass JSON
 * directly with LoadSceneFromJson. TestLamp components fill the shared Journal, which shows which
 * lifecycle calls ran and in what order. Files must be written before the load that reads them.
 */
#include <gtest/gtest.h>

#include "engine/data/DataReader.h"
#include "engine/data/SceneFiles.h"
#include "engine/object/SceneManager.h"
#include "tests/engine/data/DataProbes.h"
#include "tests/support/SceneJson.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// Child ids are written locally ("door"), while references use the whole path from the template's
// own root id ("room/door/hinge"). An instance replaces that leading "room" with its own id, so
// the same text serves any number of instances.
const char* const RoomTemplate = R"({"version": 1, "root": {
    "id": "room", "name": "Room",
    "components": [{"type": "TestLamp", "intensity": 1, "partner": "room/door"}],
    "children": [{"id": "door", "name": "Door", "layer": "Door",
                  "components": [{"type": "TestLamp", "intensity": 2, "hinge": "room/door/hinge", "partner": "room"}],
                  "children": [{"id": "hinge", "name": "Hinge"}]}]}})";

class SceneFiles : public WorldFixture {
protected:
    SceneFiles() {
        // The Journal is shared by the whole program, so lines from an earlier test have to go
        // first.
        Journal().clear();
        // A layer's number is its position in the list. Eight entries precede "Door", so it is
        // layer 8; the empty strings keep those positions occupied.
        assets.Write("layers.json", R"({"version": 1, "layers": ["Default", "", "", "", "", "", "", "", "Door"]})");
        assets.Write("templates/Room.template.json", RoomTemplate);
        // The root has no id, so the error for this template calls the object "root".
        assets.Write("templates/Broken.template.json",
                     R"({"version": 1, "root": {"components": [{"type": "TestLamp", "intensity": "bright"}]}})");
        // Failure tests load this scene first, so that there is something a failed load must leave
        // in place.
        assets.Write(
            "scenes/Start.scene.json",
            R"({"version": 1, "objects": [{"id": "keeper", "name": "Keeper", "components": [{"type": "TestLamp"}]}]})");
        world().SetSceneSource(std::make_shared<FileSceneSource>(assets.root()));
    }
    AssetFolder assets;
};

TEST_F(SceneFiles, SceneBuildsHierarchyTemplateInstancesAndReferences) {
    // Hall refers to room2/door, which appears later in the file, so references can be resolved
    // only once all objects exist. Override keys are paths below the template's root: "door", not
    // "room/door". Inside, "name" sets the object itself and "TestLamp" sets fields of its
    // component.
    assets.Write("scenes/House.scene.json", R"({"version": 1, "objects": [
        {"id": "hall", "name": "Hall", "tag": "Scenario", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "TestLamp", "hinge": "hall/light",
                         "peerLamp": {"object": "room2/door", "component": "TestLamp"},
                         "onLit": [{"target": "room2/door", "op": "SetActive", "arg": false}]}],
         "children": [{"id": "light", "name": "Light", "active": false}]},
        {"id": "room2", "template": "Room", "position": [5, 0, 0],
         "overrides": {"door": {"name": "FrontDoor", "TestLamp": {"intensity": 45}}}}]})");
    std::string error;
    ASSERT_TRUE(world().LoadSceneNow("House", LoadSceneMode::Single, &error)) << error;

    GameObject* hall = GameObject::Find("Hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->stableId(), "hall");
    EXPECT_EQ(hall->tag(), "Scenario");
    EXPECT_EQ(hall->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(hall->transform().rotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(hall->transform().localScale(), Vector3(2, 2, 2));
    GameObject& light = hall->ChildAt(0);
    // The file says only "light"; the parent's id is put in front.
    EXPECT_EQ(light.stableId(), "hall/light");
    EXPECT_FALSE(light.activeSelf());

    GameObject* room = GameObject::Find("Room");
    ASSERT_NE(room, nullptr);
    GameObject& door = room->ChildAt(0);
    GameObject& hinge = door.ChildAt(0);
    // The instance's id replaces the template's root id and flows down to the grandchild. The name
    // is still "Room" because the instance gives none.
    EXPECT_EQ(room->stableId(), "room2");
    EXPECT_EQ(door.stableId(), "room2/door");
    EXPECT_EQ(hinge.stableId(), "room2/door/hinge");
    EXPECT_EQ(room->transform().localPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(door.name(), "FrontDoor");
    EXPECT_EQ(door.layer(), 8);

    auto* hallLamp = hall->GetComponent<TestLamp>();
    auto* roomLamp = room->GetComponent<TestLamp>();
    auto* doorLamp = door.GetComponent<TestLamp>();
    EXPECT_EQ(hallLamp->hinge.Get(), &light.transform());
    EXPECT_EQ(hallLamp->peerLamp.Get(), doorLamp);
    // The template says "room/door", yet the reference lands on this instance's door, room2/door.
    EXPECT_EQ(roomLamp->partner.Get(), &door);
    EXPECT_EQ(roomLamp->intensity, 1);
    // The override changes 2 to 45 and nothing else: the door's hinge and partner below still come
    // from the template.
    EXPECT_EQ(doorLamp->intensity, 45);
    EXPECT_EQ(doorLamp->hinge.Get(), &hinge.transform());
    EXPECT_EQ(doorLamp->partner.Get(), room);
    // Each lamp gets Awake and then OnEnable before the next lamp starts, parents before children
    // and objects in file order. "FrontDoor.Awake" shows that the override was applied before
    // Awake ran. Light and Hinge carry no lamp and leave no lines.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Hall.Awake", "Hall.OnEnable", "Room.Awake", "Room.OnEnable",
                                                   "FrontDoor.Awake", "FrontDoor.OnEnable"}));

    // The onLit entry names no component, so SetActive runs on the target object itself.
    hallLamp->onLit.Invoke();
    EXPECT_FALSE(door.activeSelf());
}

struct BadScene {
    const char* scene;
    const char* expected; // after "<file>: "
};

TEST_F(SceneFiles, AFailedLoadNamesFileObjectAndKeyAndLeavesNothing) {
    ASSERT_TRUE(world().LoadSceneNow("Start", LoadSceneMode::Single));
    // Counted after Start is loaded, so any object a failed load leaves behind raises the number.
    const size_t liveBefore = ObjectTable::LiveCount();
    // The broken JSON in the first case is 27 characters long, so its end is reported at column
    // 28. Many cases place a valid object named Probe before or around the mistake, so building
    // may already have begun when the load fails. In the duplicate child case, "a" under door1
    // becomes "door1/a" and collides with the sibling that spells out that full id.
    const BadScene cases[] = {
        {R"({"version": 1, "objects": [})", "invalid JSON at line 1, column 28: syntax error"},
        {R"({"objects": []})", R"(key "version": missing)"},
        {R"({"version": 2, "objects": []})", R"(key "version": unsupported version 2)"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe", "components": [{"type": "Dor"}]}]})",
         R"(object "door1": key "components[0].type": unknown component type "Dor")"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe", "components": [{"type": "TestLamp", "intensty": 1}]}]})",
         R"(object "door1": key "TestLamp.intensty": unknown field)"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe", "components": [{"type": "TestLamp", "intensity": "x"}]}]})",
         R"(object "door1": key "TestLamp.intensity": expected a number, got a string)"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe", "components": [{"type": "TestLamp", "partner": "ghost"}]}]})",
         R"(object "door1": key "TestLamp.partner": no object with id "ghost")"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe"}, {"id": "door1"}]})",
         R"(object "door1": key "id": duplicate id)"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe", "children": [{"id": "a"}, {"id": "door1/a"}]}]})",
         R"(object "door1/a": key "id": duplicate id)"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe"}, {"id": "room2", "template": "Rom"}]})",
         R"(object "room2": key "template": unknown template "Rom")"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe", "layer": "Nope"}]})",
         R"(object "door1": key "layer": unknown layer "Nope")"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe", "layer": 32}]})",
         R"(object "door1": key "layer": layer 32 is outside 0..31)"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe", "postion": [0, 0, 0]}]})",
         R"(object "door1": key "postion": unknown key)"},
        {R"({"version": 1, "objects": [{"id": "door1", "name": "Probe", "position": [0, 0]}]})",
         R"(object "door1": key "position": expected [x, y, z], got an array)"},
        {R"({"version": 1, "objects": [{"id": "room2", "template": "Room", "overrides": {"window": {"active": false}}}]})",
         R"(object "room2": key "overrides.window": template "Room" has no such object)"},
        {R"({"version": 1, "objects": [{"id": "room2", "template": "Room", "overrides": {"door/hinge": {"TestLamp": {}}}}]})",
         R"(object "room2": key "overrides.door/hinge": the object has no component "TestLamp")"},
        {R"({"version": 1, "objects": [{"id": "b", "template": "Broken"}]})",
         R"(Broken.template.json: object "root": key "TestLamp.intensity": expected a number, got a string)"},
    };
    for (const BadScene& c : cases) {
        SCOPED_TRACE(c.scene);
        // Loading Start has already logged its keeper, and only an empty Journal can show that no
        // Awake ran for the failed scene.
        Journal().clear();
        assets.Write("scenes/House.scene.json", c.scene);
        std::string error;
        EXPECT_FALSE(world().LoadSceneNow("House", LoadSceneMode::Single, &error));
        EXPECT_NE(error.find(".json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // A mistake inside a template is reported against the template's file, so the scene file
        // is expected only in the other cases.
        if (std::string_view(c.expected).find("template.json") == std::string_view::npos) {
            EXPECT_NE(error.find("scenes/House.scene.json: "), std::string::npos) << error;
        }
        EXPECT_EQ(ObjectTable::LiveCount(), liveBefore);
        EXPECT_TRUE(Journal().empty());
        // A Single load normally replaces the active scene; after a failure Start must still be
        // active with its Keeper alive.
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Start");
        EXPECT_NE(GameObject::Find("Keeper"), nullptr);
        EXPECT_EQ(GameObject::Find("Probe"), nullptr);
    }
}

TEST_F(SceneFiles, InMemorySceneBuildsLikeAFile) {
    std::string error;
    // The lamp refers to its own object, which works because "x" is known by the time references
    // are resolved.
    ASSERT_TRUE(LoadSceneFromJson(world(), R"({"version": 1, "objects": [{"id": "x", "name": "X",
        "components": [{"type": "TestLamp", "enabled": false, "partner": "x"}]}]})",
                                  &error))
        << error;
    GameObject* x = GameObject::Find("X");
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(x->GetComponent<TestLamp>()->enabled());
    EXPECT_EQ(x->GetComponent<TestLamp>()->partner.Get(), x);
    // A disabled component still gets Awake, but no OnEnable.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"X.Awake"}));
}

TEST_F(SceneFiles, AReferenceToAnInterfaceTakesTheNamedObjectsComponentThatImplementsIt) {
    std::string error;
    // The reference gives just the id "b", with no component type; the field's interface type
    // decides which component on B is taken.
    ASSERT_TRUE(LoadSceneFromJson(world(), R"({"version": 1, "objects": [
        {"id": "a", "name": "A", "components": [{"type": "TestLamp", "glowFrom": "b"}]},
        {"id": "b", "name": "B", "components": [{"type": "TestLamp", "intensity": 2.5}]}]})",
                                  &error))
        << error;
    const TestLamp* a = GameObject::Find("A")->GetComponent<TestLamp>();
    ASSERT_NE(a->glowFrom.Get(), nullptr);
    EXPECT_EQ(a->glowFrom->Glow(), 2.5f);
    EXPECT_EQ(a->glowFrom.Get(), GameObject::Find("B")->GetComponent<TestGlow>());
    world().DestroyImmediate(*GameObject::Find("B"));
    // The reference doesn't keep B alive and reads null once B is destroyed, instead of pointing
    // at a dead component. A is untouched, so its lamp can still be read.
    EXPECT_EQ(a->glowFrom.Get(), nullptr);
}

TEST_F(SceneFiles, BuildListNamesTheScenesAndTheStart) {
    // Each listed scene needs a file, so House must exist for the first case to pass. It also
    // makes the startScene case precise: House has a file there but isn't listed, and that alone
    // is the error.
    assets.Write("scenes/House.scene.json", R"({"version": 1, "objects": []})");
    // A null second value means the list must load. Indexes in the errors count from zero, so a
    // repeated name is reported at its second mention, scenes[1].
    const std::pair<const char*, const char*> cases[] = {
        {R"({"version": 1, "scenes": ["Start", "House"], "startScene": "House"})", nullptr},
        {R"({"scenes": ["Start"]})", R"(build.json: key "version": missing)"},
        {R"({"version": 1, "scenes": ["Start", "Attic"]})",
         R"(build.json: key "scenes[1]": no scene file for "Attic")"},
        {R"({"version": 1, "scenes": ["Start", "Start"]})", R"(build.json: key "scenes[1]": "Start" is listed twice)"},
        {R"({"version": 1, "scenes": ["Start"], "startScene": "House"})",
         R"(build.json: key "startScene": expected one of the listed scenes)"},
        {R"({"version": 1, "scenes": ["../Start"]})", R"(build.json: key "scenes[0]": no scene file)"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        assets.Write("build.json", text);
        std::string start, error;
        const bool loaded = LoadBuildList(world(), start, error);
        if (!expected) {
            ASSERT_TRUE(loaded) << error;
            EXPECT_EQ(world().buildList(), (std::vector<std::string>{"Start", "House"}));
            EXPECT_EQ(start, "House");
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find(expected), std::string::npos) << error;
        }
    }
}

// `objects` objects each the child of the one before; the innermost holds `innermost` as well.
std::string Chain(int objects, const std::string& innermost) {
    // Both loops start at 1, so there is one wrapper fewer than objects: Chain(1, X) is {X}, and
    // Chain(3, X) is {"children": [{"children": [{X}]}]}.
    std::string text;
    for (int i = 1; i < objects; ++i) text += R"({"children": [)";
    text += "{" + innermost + "}";
    for (int i = 1; i < objects; ++i) text += "]}";
    return text;
}

int DepthOf(const GameObject& object) {
    // Starts at 1 to count the object itself, so a root has depth 1, the same counting that Chain
    // uses.
    int depth = 1;
    for (const Transform* above = object.transform().parent(); above; above = above->parent()) ++depth;
    return depth;
}

// Objects are built by recursion, and a template can hold a template: the depth limit counts the
// objects across every file, so no chain of templates can nest deep enough to exhaust the stack.
TEST_F(SceneFiles, ObjectsNestToTheDepthLimitAcrossTemplatesAndPastItTheLoadFailsNamingTheFile) {
    // The last object of this chain is itself the root of Middle, and Middle's last object is the
    // root of Inner, so each join counts one object once instead of twice. The total is 400 + 400
    // + inner - 2, or inner + 798.
    assets.Write("scenes/Deep.scene.json",
                 R"({"version": 1, "objects": [)" + Chain(400, R"("template": "Middle")") + "]}");
    assets.Write("templates/Middle.template.json",
                 R"({"version": 1, "root": )" + Chain(400, R"("template": "Inner")") + "}");
    // The first length reaches the limit exactly and the second passes it by one. With the limit
    // of 1024 named in the error, they are 226 and 227 objects, for totals of 1024 and 1025.
    for (const int inner : {MaxDataDepth - 798, MaxDataDepth - 797}) {
        SCOPED_TRACE(inner);
        assets.Write("templates/Inner.template.json",
                     R"({"version": 1, "root": )" + Chain(inner, R"("name": "Deepest")") + "}");
        std::string error;
        const bool loaded = world().LoadSceneNow("Deep", LoadSceneMode::Single, &error);
        if (inner + 798 == MaxDataDepth) {
            ASSERT_TRUE(loaded) << error;
            const GameObject* deepest = GameObject::Find("Deepest");
            ASSERT_NE(deepest, nullptr);
            EXPECT_EQ(DepthOf(*deepest), MaxDataDepth);
            // Runs a frame with the deepest tree allowed, and the next load then replaces it, so
            // updating and unloading are also exercised at the limit.
            world().Step(1.0f / 30.0f);
            // Start also has to replace the deep scene for the next round: a failed load keeps the
            // old scene, and Find("Deepest") would then find this one.
            ASSERT_TRUE(world().LoadSceneNow("Start", LoadSceneMode::Single, &error)) << error;
        } else {
            EXPECT_FALSE(loaded);
            // The key path has one children[0] step per level and is cut short with "...", so its
            // beginning and its end are checked separately.
            EXPECT_NE(error.find("Inner.template.json: key \"root.children[0].children[0]"), std::string::npos)
                << error;
            EXPECT_NE(error.find("...\": objects nest deeper than 1024 levels"), std::string::npos) << error;
            EXPECT_EQ(GameObject::Find("Deepest"), nullptr);
        }
    }
}

} // namespace
} // namespace nh::test
