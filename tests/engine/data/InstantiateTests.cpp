/*
 * Builds objects from template files and from live originals, and checks what the copies refer to.
 * References that point inside the copied tree must lead to the copy's own parts, while those that
 * point outside it stay as they are. The lifecycle journal shows that a copy is awake and enabled
 * by the time the call returns. Failed templates are judged by the log and by the count of live
 * objects.
 */
#include <gtest/gtest.h>

#include "engine/data/Instantiate.h"
#include "tests/engine/data/DataProbes.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class Instantiating : public WorldFixture {
protected:
    // The journal is shared between tests, so entries from an earlier one must go first.
    Instantiating() {
        Journal().clear();
        assets.Write("layers.json", R"({"version": 1, "layers": ["Default"]})");
        // References name objects by id path, here lamp/bulb, and the child points back at its
        // parent, so links in both directions are covered.
        assets.Write("templates/Lamp.template.json", R"({"version": 1, "root": {
            "id": "lamp", "name": "Lamp", "components": [{"type": "TestLamp", "partner": "lamp/bulb",
                "onLit": [{"target": "lamp/bulb", "op": "SetActive", "arg": false}]}],
            "children": [{"id": "bulb", "name": "Bulb", "components": [{"type": "TestLamp", "hinge": "lamp"}]}]}})");
        assets.Write("templates/Broken.template.json", R"({"version": 1, "root": {"name": "Broken",
            "components": [{"type": "TestLamp", "partner": "nowhere"}]}})");
    }
    // As a member it is constructed before the constructor body runs, so the resource root is
    // already in place when the files are written.
    AssetFolder assets;
};

TEST_F(Instantiating, TemplateAwakesAndEnablesBeforeReturningWithItsOwnReferences) {
    GameObject* first = InstantiateTemplate("Lamp", nullptr, Vector3(1, 0, 0), Quaternion::identity());
    ASSERT_NE(first, nullptr);
    // The parent runs both its calls before the child starts, and only the root's name gets the
    // (Clone) suffix.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"Lamp(Clone).Awake", "Lamp(Clone).OnEnable", "Bulb.Awake", "Bulb.OnEnable"}));
    GameObject* second = InstantiateTemplate("Lamp");
    ASSERT_NE(second, nullptr);
    for (GameObject* lamp : {first, second}) {
        GameObject& bulb = lamp->ChildAt(0);
        EXPECT_EQ(lamp->GetComponent<TestLamp>()->partner.Get(), &bulb);
        EXPECT_EQ(bulb.GetComponent<TestLamp>()->hinge.Get(), &lamp->transform());
        // Both instances come from the same file, so keeping its ids would give two objects the
        // same one.
        EXPECT_TRUE(lamp->stableId().empty());
        EXPECT_TRUE(bulb.stableId().empty());
    }
    EXPECT_EQ(first->transform().position(), Vector3(1, 0, 0));
    // Invoking the second lamp's event must switch off its own bulb and leave the first lamp's
    // alone.
    second->GetComponent<TestLamp>()->onLit.Invoke();
    EXPECT_FALSE(second->ChildAt(0).activeSelf());
    EXPECT_TRUE(first->ChildAt(0).activeSelf());
}

TEST_F(Instantiating, ATemplateThatFailsLeavesNothingAndNamesTheFile) {
    // Counted before the failures, so that an object left behind by a half-built template shows up
    // as a difference.
    const size_t liveBefore = ObjectTable::LiveCount();
    EXPECT_EQ(InstantiateTemplate("Broken"), nullptr);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "Broken.template.json: object \"root\": key \"TestLamp.partner\": no object with id \"nowhere\""));
    EXPECT_EQ(InstantiateTemplate("Missing"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Missing.template.json: file not found"));
    // A name that climbs out of the templates folder is refused before it can pass as merely not
    // found.
    EXPECT_EQ(InstantiateTemplate("../Lamp"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused"));
    EXPECT_EQ(ObjectTable::LiveCount(), liveBefore);
    EXPECT_TRUE(Journal().empty());
    // Steps a frame after the failures, which would run into anything still queued from them.
    StepFrames(1);
}

TEST_F(Instantiating, CloneRemapsReferencesInsideTheOriginalAndKeepsOthers) {
    GameObject& outside = Make("Outside");
    auto& outsideLamp = outside.AddComponent<TestLamp>();
    GameObject& original = Make("Original");
    original.SetStableId("original");
    original.transform().SetPosition(Vector3(0, 0, 4));
    GameObject& kid = Make("Kid", &original.transform());
    // The child's component is added before the parent's, yet the clone wakes the parent first, so
    // the order follows the hierarchy.
    kid.AddComponent<TestLamp>().hinge = &original.transform();
    auto& lamp = original.AddComponent<TestLamp>();
    lamp.intensity = 3;
    lamp.partner = &kid;
    lamp.peerLamp = &outsideLamp;
    SceneEventCall call;
    call.target = &kid;
    call.op = "SetActive";
    call.arg = OpArg::Bool(false);
    lamp.onLit.AddCall(call);
    // Building the originals wrote entries of its own; only those of the clone are compared below.
    Journal().clear();

    GameObject* clone = Instantiate(original);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Original(Clone).Awake", "Original(Clone).OnEnable", "Kid.Awake",
                                                   "Kid.OnEnable"}));
    GameObject& cloneKid = clone->ChildAt(0);
    auto* cloneLamp = clone->GetComponent<TestLamp>();
    EXPECT_EQ(cloneLamp->intensity, 3);
    EXPECT_EQ(cloneLamp->partner.Get(), &cloneKid);
    // This lamp lies outside the cloned tree, so the clone keeps pointing at the original target.
    EXPECT_EQ(cloneLamp->peerLamp.Get(), &outsideLamp);
    EXPECT_EQ(cloneKid.GetComponent<TestLamp>()->hinge.Get(), &clone->transform());
    EXPECT_EQ(clone->transform().position(), Vector3(0, 0, 4));
    EXPECT_TRUE(clone->stableId().empty());
    cloneLamp->onLit.Invoke();
    EXPECT_FALSE(cloneKid.activeSelf());
    EXPECT_TRUE(kid.activeSelf());

    // Instantiating a component copies its whole object, places it under the given parent and
    // returns the copy's matching component.
    TestLamp* copied = Instantiate(lamp, &outside.transform());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, &lamp);
    EXPECT_EQ(copied->gameObject().Parent(), &outside);
}

} // namespace
} // namespace nh::test
