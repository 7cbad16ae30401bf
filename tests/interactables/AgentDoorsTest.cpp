/*
 * Puts agents in front of hinged and sliding doors, and a player in front of carvers that block
 * passages, then checks who gets through and for how long. An agent's DoorOpener finds a door
 * ahead and raises static Message events; the doors react, and the fixture counts the same events.
 * Doors and agents are built by helper methods and need a few steps before they respond. The later
 * tests follow a timeline: opening, the killer leaving, then closing or locking again.
 */
#include <memory>
#include <string>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "interactables/DoorKillerSlide.h"
#include "interactables/DoorOpenByKiller.h"
#include "interactables/DoorOpener.h"
#include "interactables/MoveInteractable.h"
#include "interactables/NavMeshCarve.h"
#include "tests/support/RecordingScrape.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::DoorKillerSlide;
using OrsolinClone::DoorOpenByKiller;
using OrsolinClone::DoorOpener;
using OrsolinClone::MoveInteractable;
using OrsolinClone::NavMeshCarve;

struct DoorEvents {
    int opens = 0;
    int unlockSounds = 0;
    // The parameters have to match those of DoorOpenEvent, though only the count is used.
    void Open(Transform* const&, const Vector3&, const float&) { ++opens; }
    void Unlock() { ++unlockSounds; }
};

// An agent at the origin facing +z, probing 1 m ahead at waist height, and doors hung 0.6 m in front of it.
class AgentDoorsTest : public WorldFixture {
protected:
    static constexpr float Dt = 0.035f;

    AgentDoorsTest() {
        AudioSystem::Of(world()).SetBackend(std::make_unique<NullAudioBackend>());
        Message::DoorOpenEvent.Add(&events, &DoorEvents::Open);
        Message::DoorUnlockAudioEvent.Add(&events, &DoorEvents::Unlock);
    }
    ~AgentDoorsTest() override {
        // The events are static and outlive the fixture, while the listener is a member of it.
        // Without removal, a later raise would call into a destroyed object.
        Message::DoorOpenEvent.Remove(&events, &DoorEvents::Open);
        Message::DoorUnlockAudioEvent.Remove(&events, &DoorEvents::Unlock);
    }

    DoorOpener& Agent(const std::string& tag) {
        GameObject& agent = Make("Agent");
        agent.SetTag(tag);
        auto& opener = agent.AddComponent<DoorOpener>();
        opener.offset = {0, 1, 0};
        opener.force = 2;
        // A second tag besides Enemy that may open a locked door.
        opener.altTag = "Agent";
        auto& audio = agent.AddComponent<AudioSource>();
        // The clip lasts 1 s, so it is still playing when the test looks after three frames, about
        // 0.1 s.
        audio.clip = ClipGenerator::Noise("unlock", 1.0f);
        opener.doorUnlockAudio = &audio;
        return opener;
    }
    // A physics door hinged at its left edge, its leaf across the agent's way.
    MoveInteractable& PhysicsDoor(bool canMove) {
        GameObject& door = Make("Door");
        // Held inactive while it is assembled, so the joint, body, scrape and canMove are in place
        // when the door comes alive in SetActive(true).
        door.SetActive(false);
        door.transform().SetPosition({-0.5f, 0, 0.6f});
        auto& leaf = door.AddComponent<BoxCollider>();
        // The door's origin is the hinge at x = -0.5. Shifting the box by 0.5 makes the leaf span
        // x from -0.5 to 0.5 and y from 0 to 2, across the agent's way.
        leaf.SetCenter({0.5f, 1, 0});
        leaf.SetSize({1, 2, 0.05f});
        door.AddComponent<Rigidbody>().SetMass(5);
        door.AddComponent<HingeJoint>().SetAxis(Vector3::up());
        door.AddComponent<RecordingScrape>();
        door.AddComponent<DoorOpenByKiller>();
        auto& movable = door.AddComponent<MoveInteractable>();
        movable.canMove = canMove;
        door.SetActive(true);
        return movable;
    }
    DoorKillerSlide& SlidingDoor() {
        GameObject& door = Make("SlidingDoor");
        door.transform().SetPosition({0, 1, 0.6f});
        door.AddComponent<BoxCollider>().SetSize({1, 2, 0.05f});
        auto& slide = door.AddComponent<DoorKillerSlide>();
        // This door opens by shrinking along x to a tenth of its width, so the tests read its
        // state from localScale.
        slide.doorOpenScale = {0.1f, 1, 1};
        return slide;
    }

    DoorEvents events;
};

// A free door gives way to an untagged agent too. A locked one needs the tag Enemy or the agent's
// altTag, and opening it also unlocks it with one sound. The unlocked column stays false for free
// and sliding doors because there is nothing to unlock.
TEST_F(AgentDoorsTest, OnlyTheKillerOpensLockedAndSlidingDoorsAndAnyAgentPushesAFreeDoor) {
    struct Case {
        const char* tag;
        const char* door; // "free", "locked" or "sliding"
        bool opened;      // the event was raised
        bool unlocked;    // the unlock sound played and the door is free
    } cases[] = {
        {"Enemy", "free", true, false},        {"Untagged", "free", true, false},    {"Enemy", "locked", true, true},
        {"Agent", "locked", true, true},       {"Untagged", "locked", false, false}, {"Enemy", "sliding", true, false},
        {"Untagged", "sliding", false, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.tag) + " at a " + c.door + " door";
        // The counters live as long as the fixture, so each case starts them again from zero.
        events = {};
        DoorOpener& agent = Agent(c.tag);
        const std::string door = c.door;
        // Exactly one of movable and slide is set; the checks below skip the one that is null.
        MoveInteractable* movable = door == "sliding" ? nullptr : &PhysicsDoor(door == "free");
        DoorKillerSlide* slide = door == "sliding" ? &SlidingDoor() : nullptr;
        StepFrames(3, Dt);
        EXPECT_EQ(events.opens > 0, c.opened) << what;
        EXPECT_EQ(events.unlockSounds, c.unlocked ? 1 : 0) << what;
        EXPECT_EQ(agent.doorUnlockAudio->isPlaying(), c.unlocked) << what;
        if (movable) {
            EXPECT_EQ(movable->CanMove(), door == "free" || c.unlocked) << what;
            // The signed shortest angle, so a swing to the other side reads as -10 and not as 350.
            const float swing = Mathf::DeltaAngle(0, movable->transform().eulerAngles().y);
            EXPECT_EQ(std::fabs(swing) > 1.0f, c.opened) << what << ": swing " << swing;
            EXPECT_EQ(RecordingScrape::Of(movable->physicsAudioMoving).actualAlertRadius, c.opened ? 0.0f : 4.0f)
                << what << ": an agent's push raises no alert";
        }
        if (slide) EXPECT_EQ(slide->isBusy, c.opened) << what;
        // Removed at once, because the next case puts its agent and door in the same place and
        // leftovers would be probed as well.
        world().DestroyImmediate(agent.gameObject());
        if (movable) world().DestroyImmediate(movable->gameObject());
        if (slide) world().DestroyImmediate(slide->gameObject());
        Step(Dt);
    }
}

// The times add up from the opening: after about 1 s the door is still swung and free, after about
// 2.3 s it is back at 0, locked and kinematic.
TEST_F(AgentDoorsTest, ADoorLockedInTheSceneTurnsBackAndLocksTwoSecondsAfterTheKillerOpenedIt) {
    MoveInteractable& door = PhysicsDoor(false);
    DoorOpener& killer = Agent("Enemy");
    StepFrames(3, Dt);
    ASSERT_TRUE(door.CanMove());
    // Switched off so that it cannot push the door again while the return is being timed.
    killer.SetEnabled(false); // the killer walks on
    StepSeconds(0.9f, Dt);
    EXPECT_GT(std::fabs(Mathf::DeltaAngle(0, door.transform().eulerAngles().y)), 5.0f);
    EXPECT_TRUE(door.CanMove());
    StepSeconds(1.3f, Dt);
    EXPECT_FALSE(door.CanMove());
    EXPECT_NEAR(Mathf::DeltaAngle(0, door.transform().eulerAngles().y), 0, 0.5f);
    EXPECT_TRUE(door.GetComponent<Rigidbody>()->isKinematic());
}

TEST_F(AgentDoorsTest, ASlidingDoorClosesBehindTheKillerButNotWhenThePlayerOpenedIt) {
    DoorKillerSlide& slide = SlidingDoor();
    DoorOpener& killer = Agent("Enemy");
    StepFrames(2, Dt);
    ASSERT_TRUE(slide.isBusy);
    StepSeconds(0.3f, Dt);
    EXPECT_NEAR(slide.transform().localScale().x, 0.1f, 1e-3f);
    // The distance is 0.6 + 1.5 m. One step later the door gives up isBusy, and the scale then
    // takes about 1 s to return to 1.
    killer.transform().SetPosition({0, 0, -1.5f}); // 2.1 m from the door, facing away from it
    Step(Dt);
    EXPECT_FALSE(slide.isBusy);
    StepSeconds(1.05f, Dt);
    EXPECT_NEAR(slide.transform().localScale().x, 1, 1e-3f);

    killer.SetEnabled(false);
    // Opened by the player's call this time. The killer object still stands 2.1 m away, but
    // openByPlayer keeps the door from closing.
    slide.OpenClose();
    StepSeconds(1.5f, Dt);
    EXPECT_TRUE(slide.isBusy && slide.openByPlayer);
    EXPECT_NEAR(slide.transform().localScale().x, 0.1f, 1e-3f);
    slide.OpenClose();
    // The second call clears both flags immediately, without a step in between.
    EXPECT_FALSE(slide.isBusy || slide.openByPlayer);
}

TEST_F(AgentDoorsTest, WithoutAKillerInTheSceneAnOpenedSlidingDoorStaysOpen) {
    DoorKillerSlide& slide = SlidingDoor();
    Step(Dt);
    Transform* own = &slide.transform();
    // Raised by hand in place of a DoorOpener, since there is no agent here. The door recognises
    // its own transform in the event.
    Message::DoorOpenEvent.Raise(own, Vector3::forward(), 1.0f);
    StepSeconds(1.0f, Dt);
    EXPECT_TRUE(slide.isBusy);
    EXPECT_NEAR(slide.transform().localScale().x, 0.1f, 1e-3f);
}

class NavMeshCarveTest : public WorldFixture {
protected:
    NavMeshCarve& Carver(const std::string& name, Vector3 at, float chance) {
        GameObject& object = Make(name);
        object.transform().SetPosition(at);
        auto& obstacle = object.AddComponent<NavMeshObstacle>();
        // Starts disabled, so an enabled obstacle can be read as a carver that is blocking.
        obstacle.SetEnabled(false);
        auto& carver = object.AddComponent<NavMeshCarve>();
        carver.chanceOfActivate = chance;
        // Equal bounds fix the blocking time at 2 s.
        carver.timer = {2, 2};
        return carver;
    }
    // navMeshObstacle is not assigned in Carver; the carver has it after the first Step, so a test
    // steps before calling this.
    static bool Blocking(const NavMeshCarve& c) { return c.navMeshObstacle->enabled(); }
};

TEST_F(NavMeshCarveTest, APassageBlocksByChanceOneCarverAtATimeUntilTheTimerRunsOut) {
    GameObject& player = Make("Player");
    player.SetTag("Player");
    auto& body = player.AddComponent<SphereCollider>();
    GameObject& killer = Make("Killer");
    killer.SetTag("Enemy");
    killer.transform().SetPosition({20, 0, 0});
    NavMeshCarve& never = Carver("Never", {0, 0, 0}, 0);
    NavMeshCarve& always = Carver("Always", {5, 0, 0}, 100);
    NavMeshCarve& other = Carver("Other", {10, 0, 0}, 100);
    Step();

    // Repeated, because a single passage would say little about a chance of 0.
    for (int i = 0; i < 20; ++i) never.OnTriggerEnter(body);
    EXPECT_FALSE(Blocking(never));

    always.OnTriggerEnter(body);
    EXPECT_TRUE(Blocking(always));
    // Active means ready to block, not blocking. One carver starting clears it on all three, which
    // is why a chance of 100 does not help the next one.
    EXPECT_FALSE(always.active || other.active || never.active);
    other.OnTriggerEnter(body);
    EXPECT_FALSE(Blocking(other)) << "one carver blocks at a time";

    // Just past the 2 s timer, after which the three are ready again.
    StepSeconds(2.1f);
    EXPECT_FALSE(Blocking(always));
    EXPECT_TRUE(always.active && other.active && never.active);

    // Half a metre from Other, which now refuses despite its chance of 100 and being ready.
    killer.transform().SetPosition({10.5f, 0, 0}); // the killer stands in the doorway
    other.OnTriggerEnter(body);
    EXPECT_FALSE(Blocking(other));
    GameObject& stranger = Make("Stranger");
    // Always is ready and the killer is 5.5 m away, so the missing Player tag is what stops it.
    always.OnTriggerEnter(stranger.AddComponent<SphereCollider>());
    EXPECT_FALSE(Blocking(always)) << "only the player sets it off";
}

} // namespace
} // namespace nh::test
