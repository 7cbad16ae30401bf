/*
 * Checks tasks that act on scene objects (layers, tweens, rigid bodies) and conditions that ask
 * about them. Each test builds its objects in the fixture's world, hands them to a task as
 * references or lists of references, and runs it with Tick, or with Check for conditions. Empty or
 * dead references are mixed in on purpose, since the tasks are expected to carry on past them.
 * Where an effect takes time to show, the world is stepped before the result is read.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TransformTweens.h"
#include "flow/presentation/SceneObjectTasks.h"
#include "tests/flow/presentation/TaskFixture.h"

namespace {

using nh::Status;
using nh::Value;
using nh::Vector3;

class SceneObjectTasksTest : public nh::test::TaskFixture {};

// The live entry must get layer 9 and the dead one after it must not keep the task from
// succeeding. The child isn't in the list, so it stays on layer 0 although its parent moves.
TEST_F(SceneObjectTasksTest, LayersChangeForTheListedObjectsOnlyAndDestroyedEntriesArePassedOver) {
    nh::GameObject& a = Make("A");
    nh::GameObject& child = Make("Child", &a.transform());
    nh::GameObject& gone = Make("Gone");
    world().DestroyImmediate(gone);
    auto layers = Task<GraphTasks::ChangeObjectsLayers>();
    layers->Layer = 9;
    layers->objs = Value::List{Value(nh::Ref<nh::GameObject>(&a)), Value(nh::Ref<nh::GameObject>(&gone))};
    EXPECT_EQ(layers->Tick(), Status::Success);
    EXPECT_EQ(a.layer(), 9);
    EXPECT_EQ(child.layer(), 0) << "children keep theirs";
}

TEST_F(SceneObjectTasksTest, KillingATransformsTweensCompletesThemAndSaysSo) {
    nh::GameObject& box = Make("Box");
    nh::TweenLocalMove(box.transform(), {4, 0, 0}, 2.0f);
    nh::TweenLocalRotate(box.transform(), {0, 90, 0}, 2.0f);
    // A quarter of the way through both two-second tweens, so neither is at its end yet. The kill
    // has to jump the box to x = 4 and 90 degrees; merely stopping the tweens would leave it part
    // way.
    StepSeconds(0.5f, 0.05f);
    auto kill = Task<GraphTasks::TransformKillTweens>();
    kill->target = nh::Ref<nh::Transform>(&box.transform());
    EXPECT_EQ(kill->Tick(), Status::Success);
    EXPECT_LT((box.transform().localPosition() - Vector3{4, 0, 0}).magnitude(), 1e-4f);
    EXPECT_NEAR(box.transform().localEulerAngles().y, 90, 1e-2f);
    EXPECT_FALSE(nh::Tweens::IsTweening(box.transform()));
    EXPECT_TRUE(log.Contains(nh::LogLevel::Info, "KILL TWEENS ON: Box"));
}

TEST_F(SceneObjectTasksTest, ActivatedBodiesWakeAndArePushed) {
    nh::GameObject& crate = Make("Crate");
    crate.AddComponent<nh::BoxCollider>();
    nh::Rigidbody& body = crate.AddComponent<nh::Rigidbody>();
    // Without gravity the push is the only thing the test gives the body to move it.
    body.SetUseGravity(false);
    // Puts the body to sleep so that the task has something to wake; the check on IsSleeping would
    // mean little for a body that was awake already.
    body.Sleep();
    auto push = Task<GraphTasks::ActivateRigidbodies>();
    // The second entry is an empty reference, which the task has to pass over without failing.
    push->rb = Value::List{Value(nh::Ref<nh::Component>(&body)), Value(nh::Ref<nh::Component>())};
    push->force = Vector3{0, 0, 50};
    EXPECT_EQ(push->Tick(), Status::Success);
    EXPECT_FALSE(body.IsSleeping());
    // The force shows up as velocity only once physics has stepped. The threshold of 0.1 is low on
    // purpose of tolerance: it checks the direction of the push, not its exact strength.
    StepFrames(3, 0.02f);
    EXPECT_GT(body.velocity().z, 0.1f);
}

TEST_F(SceneObjectTasksTest, ConditionsTellChildrenMissingTargetsClipsAndBodies) {
    nh::GameObject& parent = Make("Parent");
    nh::GameObject& lonely = Make("Lonely");
    Make("Child", &parent.transform());
    parent.AddComponent<nh::Rigidbody>().SetUseGravity(false);
    nh::AudioSource& source = lonely.AddComponent<nh::AudioSource>();
    source.clip = nh::ClipGenerator::Tone("Hum", 220, 1.0f);
    const auto other = nh::ClipGenerator::Tone("Buzz", 110, 1.0f);

    auto hasChild = Task<GraphTasks::CheckIfTParentHasChild>();
    auto isNull = Task<GraphTasks::CheckIfTargetNull>();
    auto sameClip = Task<GraphTasks::CompareAudioClip>();
    auto hasBody = Task<GraphTasks::CheckIfRigidbody>();
    // The expected answers for one object across three conditions. The row without an object gives
    // an empty reference: the null check says true, while the child and body checks say false
    // instead of failing.
    struct Case {
        nh::GameObject* object;
        bool child, null, body;
    } cases[] = {{&parent, true, false, true}, {&lonely, false, false, false}, {nullptr, false, true, false}};
    for (const Case& c : cases) {
        // The same three condition objects serve every row, so each Check has to read its target
        // afresh and keep nothing from the row before.
        const nh::Ref<nh::Transform> t(c.object ? &c.object->transform() : nullptr);
        hasChild->parentCheck = t;
        isNull->target = t;
        hasBody->target = t;
        EXPECT_EQ(hasChild->Check(), c.child);
        EXPECT_EQ(isNull->Check(), c.null);
        EXPECT_EQ(hasBody->Check(), c.body);
    }
    sameClip->audioSource = nh::Ref<nh::AudioSource>(&source);
    sameClip->audioClip = source.clip;
    EXPECT_TRUE(sameClip->Check());
    sameClip->audioClip = other;
    EXPECT_FALSE(sameClip->Check());
    // Without a source there is no clip to compare, and the answer is false.
    sameClip->audioSource = nh::Ref<nh::AudioSource>();
    EXPECT_FALSE(sameClip->Check());
}

} // namespace
