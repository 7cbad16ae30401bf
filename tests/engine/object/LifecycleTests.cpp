/*
 * Pins down when component callbacks run as objects are created, switched, reparented and
 * destroyed, and how references and lookups behave around those changes. CallRecorder components
 * write entries such as "a.Awake" to one shared journal, and a test compares that journal, in
 * order, with the calls it expects. Take reads the journal and empties it, so it also serves to
 * drop setup calls before the step under test. Tests step the world by hand, which shows what
 * happens at once and what waits for a frame.
 */
#include <gtest/gtest.h>

#include "engine/object/ExecutionOrder.h"
#include "engine/object/World.h"
#include "tests/support/CallRecorder.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Calls = std::vector<std::string>;

class Lifecycle : public WorldFixture {
protected:
    // The journal is shared and not owned by the fixture, so it is cleared here to keep older
    // entries out of the first Take.
    Lifecycle() { Journal().clear(); }
    static Calls Take() {
        Calls calls = Journal();
        Journal().clear();
        return calls;
    }
};

class EarlyRecorder : public CallRecorder {};
class LateRecorder : public CallRecorder {};

TEST_F(Lifecycle, AddingToALiveObjectAwakesAndEnablesAtOnceAndStartsBeforeTheFirstUpdate) {
    GameObject& go = Make("a");
    go.AddComponent<CallRecorder>();
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable"}));
    // 0.035 is long enough for exactly one fixed step, hence a single FixedUpdate, which comes
    // after Start and before Update.
    Step(0.035f);
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, StartsFollowTheExecutionOrderThenCreationOrder) {
    // Lower numbers go first: -100, then types with no order set, then 100. "late" is created
    // first yet starts last, while "plain" and "plain2" tie and keep their creation order.
    SetExecutionOrder(typeid(EarlyRecorder), -100);
    SetExecutionOrder(typeid(LateRecorder), 100);
    Make("late").AddComponent<LateRecorder>();
    Make("plain").AddComponent<CallRecorder>();
    Make("early").AddComponent<EarlyRecorder>();
    Make("plain2").AddComponent<CallRecorder>();
    Take();
    Step(0.01f); // no fixed step at this delta
    EXPECT_EQ(Take(), (Calls{"early.Start", "plain.Start", "plain2.Start", "late.Start", "early.Update", "plain.Update",
                             "plain2.Update", "late.Update", "early.LateUpdate", "plain.LateUpdate",
                             "plain2.LateUpdate", "late.LateUpdate"}));
    // The order is set per type with no world involved, so it is put back to 0 to keep later tests
    // from inheriting it.
    SetExecutionOrder(typeid(EarlyRecorder), 0);
    SetExecutionOrder(typeid(LateRecorder), 0);
}

TEST_F(Lifecycle, ComponentsOnAnInactiveObjectWaitForItsActivation) {
    GameObject& go = Make("a");
    go.SetActive(false);
    go.AddComponent<CallRecorder>();
    Step();
    EXPECT_TRUE(Take().empty());
    go.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheWholeActiveSubtree) {
    GameObject& parent = Make("p");
    GameObject& child = Make("c", &parent.transform());
    parent.AddComponent<CallRecorder>();
    child.AddComponent<CallRecorder>();
    Take();
    parent.SetActive(false);
    EXPECT_EQ(Take(), (Calls{"p.OnDisable", "c.OnDisable"}));
    // The child's own flag is untouched and only its effective state changes, which is why
    // switching the parent back on is enough to enable the child again.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"p.OnEnable", "c.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentGetsNoFrameCallsAndStartsOnItsFirstEnable) {
    GameObject& go = Make("a");
    auto& recorder = go.AddComponent<CallRecorder>();
    // Adding has already run Awake and OnEnable, and disabling adds a call of its own; the Take
    // below drops these. Start is still pending and must wait for the first frame after enabling.
    recorder.SetEnabled(false);
    Take();
    StepFrames(2);
    EXPECT_TRUE(Take().empty());
    recorder.SetEnabled(true);
    Step(0.01f);
    EXPECT_EQ(Take(), (Calls{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DeferredDestroyRunsAtTheEndOfTheFrameAndEmptiesRefs) {
    GameObject& go = Make("a");
    auto& recorder = go.AddComponent<CallRecorder>();
    Ref<GameObject> object = &go;
    Ref<CallRecorder> component = &recorder;
    Take();
    // The object lives out this frame: it still gets Start, Update and LateUpdate, and then
    // OnDisable and OnDestroy.
    world().Destroy(go);
    EXPECT_TRUE(object); // still there until the frame ends
    Step(0.01f);
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_TRUE(object == nullptr);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(Lifecycle, ImmediateDestroyEmptiesRefsAtOnceAndTakesChildren) {
    GameObject& parent = Make("p");
    GameObject& child = Make("c", &parent.transform());
    child.AddComponent<CallRecorder>();
    Ref<GameObject> childRef = &child;
    Take();
    world().DestroyImmediate(parent);
    EXPECT_EQ(Take(), (Calls{"c.OnDisable", "c.OnDestroy"}));
    EXPECT_FALSE(childRef);
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, RefsToDestroyedObjectsStayEmptyWhenTheSlotIsReused) {
    Ref<GameObject> old = &Make("old");
    world().DestroyImmediate(*old.Get());
    Step();
    GameObject& fresh = Make("fresh");
    EXPECT_FALSE(old);
    // The two refs must differ even if the new object takes over the freed slot; comparing slots
    // alone would make them equal.
    EXPECT_NE(old, Ref<GameObject>(&fresh));
}

TEST_F(Lifecycle, FindsObjectsByNameAndTagInSceneOrderSkippingInactiveOnes) {
    GameObject& a = Make("x");
    a.SetTag("Enemy");
    GameObject& b = Make("y");
    GameObject& c = Make("x", &b.transform());
    c.SetTag("Enemy");
    // Scene order here is a, b, c, with c below b. With a inactive the search moves on to c; once
    // a is back it comes first again.
    EXPECT_EQ(GameObject::Find("x"), &a);
    a.SetActive(false);
    EXPECT_EQ(GameObject::Find("x"), &c);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{&c}));
    a.SetActive(true);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{&a, &c}));
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), &a);
}

TEST_F(Lifecycle, FindsComponentsByTypeInSceneOrder) {
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    // b gets its component first, but a comes first in the scene, and the search follows the
    // objects, not the order of adding.
    auto& second = b.AddComponent<EarlyRecorder>();
    auto& first = a.AddComponent<EarlyRecorder>();
    a.AddComponent<CallRecorder>();
    EXPECT_EQ(FindObjectOfType<EarlyRecorder>(), &first);
    EXPECT_EQ(FindObjectsOfType<CallRecorder>().size(), 3u); // derived types count
    a.SetActive(false);
    EXPECT_EQ(FindObjectOfType<EarlyRecorder>(), &second);
    EXPECT_EQ(FindObjectOfType<EarlyRecorder>(true), &first);
}

TEST_F(Lifecycle, ComponentLookupsCoverSelfChildrenAndParents) {
    GameObject& root = Make("root");
    GameObject& mid = Make("mid", &root.transform());
    GameObject& leaf = Make("leaf", &mid.transform());
    auto& onLeaf = leaf.AddComponent<CallRecorder>();
    auto& onRoot = root.AddComponent<CallRecorder>();
    EXPECT_EQ(root.GetComponentInChildren<CallRecorder>(), &onRoot);
    // mid has no recorder of its own, so the search goes down to leaf and, for parents, up to
    // root; leaf and root find their own first.
    EXPECT_EQ(mid.GetComponentInChildren<CallRecorder>(), &onLeaf);
    EXPECT_EQ(leaf.GetComponentInParent<CallRecorder>(), &onLeaf);
    EXPECT_EQ(mid.GetComponentInParent<CallRecorder>(), &onRoot);
    mid.SetActive(false);
    EXPECT_EQ(mid.GetComponentInChildren<CallRecorder>(), nullptr);
    EXPECT_EQ(mid.GetComponentInChildren<CallRecorder>(true), &onLeaf);
    EXPECT_EQ(root.GetComponentsInChildren<CallRecorder>(true).size(), 2u);
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisablesAndKeepsTheWorldPose) {
    GameObject& parent = Make("p");
    parent.transform().SetPosition({1, 2, 3});
    parent.SetActive(false);
    GameObject& child = Make("c");
    child.transform().SetPosition({5, 0, 0});
    child.AddComponent<CallRecorder>();
    Take();
    // The world position is kept by default, so the local one becomes (5, 0, 0) - (1, 2, 3) = (4,
    // -2, -3).
    child.transform().SetParent(&parent.transform());
    EXPECT_EQ(Take(), (Calls{"c.OnDisable"}));
    EXPECT_TRUE(child.transform().position() == Vector3(5, 0, 0));
    EXPECT_TRUE(child.transform().localPosition() == Vector3(4, -2, -3));
    // Passing false keeps the local values instead, so (4, -2, -3) becomes the world position once
    // there is no parent.
    child.transform().SetParent(nullptr, false);
    EXPECT_TRUE(child.transform().position() == Vector3(4, -2, -3));
}

TEST_F(Lifecycle, ObjectsAndComponentsKnowTheWorldThatMadeThemEvenWhenAnotherIsCurrent) {
    GameObject& parent = Make("p");
    GameObject& child = Make("c", &parent.transform());
    auto& recorder = child.AddComponent<CallRecorder>();
    EXPECT_EQ(&parent.world(), &world());
    EXPECT_EQ(&child.world(), &world());
    EXPECT_EQ(&recorder.world(), &world());
    {
        World other;
        EXPECT_EQ(&World::Current(), &other);
        EXPECT_EQ(&recorder.world(), &world());
        EXPECT_EQ(&other.CreateObject("o").world(), &other);
        // A component added while another world is current still joins its own object's world.
        Take();
        child.AddComponent<LateRecorder>();
        EXPECT_EQ(Take(), (Calls{"c.Awake", "c.OnEnable"}));
    }
}

} // namespace
} // namespace nh::test
