/*
 * Puts a RevolverInteractable in a rig player's hand and drives it by direct calls, key presses
 * and mode changes, then reads back its chambers, timers, aim and save record. Every test starts
 * with BuildRevolver, which wires the gun and waits out the equip window. Shots are observed
 * through static hub events whose handlers bump file-level counters; the fixture subscribes them
 * and clears the shared reserve at both ends. The waits follow the gun's windows: a shot holds it
 * for about a second, a click on a chamber without a live round for about a third of that.
 */
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/Resources.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Decal.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/KeyValueFile.h"
#include "engine/ui/RectTransform.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/RevolverReloadView.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::BulletSlot;
using OrsolinClone::bulletState;

constexpr float Dt = 0.035f; // the rig's frame

// The handlers are plain functions with no fixture to write to, so their tallies live at file
// level and the fixture constructor resets them before each test.
int alarms = 0;
int dogNoises = 0;
void CountAlarm(Transform* const&) { ++alarms; }
void CountDogNoise(const Vector3&, const float& radius) {
    // The exact float comparison is deliberate: a dog noise raised with another radius is not
    // counted, so the tests check the radius as well as the event.
    if (radius == RevolverInteractable::DogNoiseRadius) ++dogNoises;
}

// Not reset by the fixture: the throw test zeroes it and subscribes the handler itself. A
// GunEquipped event carrying true adds nothing.
int putDowns = 0;
void CountPutDown(const bool& equipped) { putDowns += equipped ? 0 : 1; }

struct Hit {
    Collider* collider;
    float amount;
};
// Holds raw collider pointers, so entries are compared while their target still exists and the
// list is cleared before the next shot.
std::vector<Hit> hits;
void RecordHit(Collider* const& collider, const float& amount, const Vector3&) { hits.push_back({collider, amount}); }

// A revolver of `chambers` chambers in the rig player's hand, with the shipped reload graph and decal.
class RevolverTest : public ModeRig {
protected:
    // The old resource root is saved before SetRoot replaces it, so the destructor can put it
    // back. Without NH_ASSETS the path "assets" is relative to the working directory, and the
    // reload graph is looked up from there.
    RevolverTest() : previousRoot_(Resources::Root()) {
        const char* assets = std::getenv("NH_ASSETS");
        Resources::SetRoot(assets ? assets : "assets");
        // The position in this list is the layer number, so "Ragdoll" becomes layer 16. The layers
        // the hit cases look up by name must be listed here.
        std::vector<std::string> names(32);
        names[0] = "Default";
        names[5] = "UI";
        names[16] = "Ragdoll";
        names[17] = "ScenarioCollision";
        LayerMask::SetNames(names);
        // Bullets is static and outlives the gun, so a value left by another test would leak in
        // here.
        RevolverInteractable::Bullets = 0;
        alarms = dogNoises = 0;
        hits.clear();
        Message::AlarmAlertEvent.Add(&CountAlarm);
        Message::Detectable::NoiseMadeDogOnlyEvent.Add(&CountDogNoise);
        Message::GunDamageEvent.Add(&RecordHit);
    }
    // Undoes the constructor's global changes. The handlers must come off the hub, or the next
    // fixture would add them again and one shot could count twice.
    ~RevolverTest() override {
        Message::AlarmAlertEvent.Remove(&CountAlarm);
        Message::Detectable::NoiseMadeDogOnlyEvent.Remove(&CountDogNoise);
        Message::GunDamageEvent.Remove(&RecordHit);
        LayerMask::SetNames({});
        Resources::SetRoot(previousRoot_);
        RevolverInteractable::Bullets = 0;
    }

    // Builds a gun with one chamber per entry of states, in firing order, and leaves it equipped
    // and idle. ASSERT macros need a void function, which is why the gun is handed over through
    // the member instead of being returned. Begin comes first because the rig's holder and
    // inventory are used below.
    void BuildRevolver(std::vector<bulletState> states) {
        Begin();
        GameObject& object = Make("Revolver", holder);
        // The object stays inactive while its parts are wired, so that activation finds the graph,
        // pivots and chambers already in place.
        object.SetActive(false);
        GraphOwner& graph = object.AddComponent<GraphOwner>();
        graph.graphFile = "RevolverReload.json";
        gun = &object.AddComponent<RevolverInteractable>();
        gun->isUsableSelf = true;
        gun->ReloadFSM = &graph;
        gun->bulletHoleDecal = "BulletHole";
        gun->recoilPivot = &Make("RecoilPivot", &object.transform()).transform();
        GameObject& closed = Make("CylinderStart", gun->recoilPivot.Get());
        GameObject& out = Make("CylinderOut", gun->recoilPivot.Get());
        // The cylinder's travel runs from CylinderStart at the pivot to this point 0.1 to its
        // left.
        out.transform().SetLocalPosition({-0.1f, 0, 0});
        GameObject& grab = Make("CylinderGrab", gun->recoilPivot.Get());
        grab.AddComponent<BoxCollider>();
        gun->cylinderGrab = &grab.AddComponent<OrsolinClone::GrabReloadCylinder>();
        gun->cylinderGrab->startPt = &closed.transform();
        gun->cylinderGrab->targetPt = &out.transform();
        // The cylinder hangs under the grab piece and the chambers hang under the cylinder, so one
        // pull carries them all and one turn swings the chambers round.
        gun->gunCylinder = &Make("Cylinder", &grab.transform()).transform();
        gun->muzzleFlash = &Make("MuzzleFlash", &object.transform());
        gun->muzzleFlash->SetActive(false);
        gun->emptyAudio = &Make("Click", &object.transform()).AddComponent<AudioSource>();
        gun->emptyAudio->clip = ClipGenerator::Noise("click", 0.2f);
        for (size_t i = 0; i < states.size(); ++i) {
            GameObject& chamber = Make("Chamber" + std::to_string(i), gun->gunCylinder.Get());
            BoxCollider& box = chamber.AddComponent<BoxCollider>();
            box.SetIsTrigger(true);
            // Chambers start unclickable; opening the reload view is what switches on the
            // colliders of the spent ones.
            box.SetEnabled(false);
            BulletSlot& slot = chamber.AddComponent<BulletSlot>();
            slot.state = states[i];
            gun->reloadSlots.push_back(&slot);
        }
        object.SetActive(true);
        ASSERT_TRUE(inventory->PickupItem(gun));
        StepSeconds(0.6f); // the equip window
        ASSERT_EQ(inventory->EquippedItem.Get(), gun);
        // Use is refused while the gun is busy, so a test starting inside the equip window would
        // see its first pull ignored.
        ASSERT_FALSE(gun->isBusy);
    }

    bulletState State(int i) const { return gun->reloadSlots[size_t(i)]->state; }
    // An aimed shot goes exactly where the camera looks.
    void AimAhead() {
        gun->isAiming = true;
        // This call computes shootDirection and shootRay, so it has to follow both the aiming flag
        // and any movement of the camera. Null stands for no crosshair to place, and 0 for no
        // movement spread.
        gun->CrosshairDynamic(nullptr, nullptr, 0);
    }

    RevolverInteractable* gun = nullptr;
    std::string previousRoot_;
};

TEST_F(RevolverTest, APullFiresAFullChamberAndClicksOnAnyOtherWithTheirBusyWindowsAndTheIndexWrapping) {
    BuildRevolver({bulletState::Full, bulletState::Empty, bulletState::Stale, bulletState::Full});
    // Taken before the first pull, because the turn is measured relative to wherever the cylinder
    // stood and not from zero.
    const Vector3 turned = gun->gunCylinder->localEulerAngles();

    gun->Use();
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(dogNoises, 1);
    EXPECT_EQ(State(0), bulletState::Stale) << "spent at the shot, not a second later";
    // A shot spends the round at once but moves the index only when its window ends, unlike a
    // click, which moves it immediately.
    EXPECT_EQ(gun->currentBullet, 0);
    EXPECT_TRUE(gun->muzzleFlash->activeSelf());
    StepSeconds(0.35f);
    EXPECT_TRUE(gun->isBusy) << "the shot's window lasts rateOfFire";
    EXPECT_FALSE(gun->muzzleFlash->activeSelf());
    EXPECT_NEAR(Quaternion::Angle(gun->gunCylinder->localRotation(), Quaternion::Euler(turned + Vector3{0, 0, -60})), 0,
                0.5f);
    gun->Use();
    EXPECT_EQ(alarms, 1) << "a pull inside the window does nothing";
    // 0.35 + 0.7 = 1.05 s after the shot. Had the refused pull restarted the window, the gun would
    // still be busy here.
    StepSeconds(0.7f);
    EXPECT_FALSE(gun->isBusy);
    EXPECT_EQ(gun->currentBullet, 1);

    // Chamber 1 is empty and chamber 2 is spent; both click without an alarm and leave the index
    // at 2 and then 3, where the last full round sits.
    for (int chamber : {1, 2}) {
        gun->Use();
        EXPECT_EQ(alarms, 1) << "chamber " << chamber << " only clicks";
        EXPECT_EQ(gun->currentBullet, chamber + 1) << "a click advances at once";
        EXPECT_TRUE(gun->isBusy);
        StepSeconds(0.35f);
        EXPECT_FALSE(gun->isBusy) << "free when the 0.3 s turn ends";
    }
    gun->Use();
    EXPECT_EQ(alarms, 2);
    // The shot came from chamber 3 of four, so advancing gives 4, which wraps to 0.
    StepSeconds(1.05f);
    EXPECT_EQ(gun->currentBullet, 0) << "after the last chamber the index wraps";

    // Chamber 0 was spent by the first shot, so this pull clicks and moves the index to 1. That is
    // the value the pull with the cylinder out must leave alone.
    gun->Use(); // a click on the spent first chamber starts a busy window
    gun->cylinderOut = true;
    gun->Use();
    EXPECT_TRUE(gun->emptyAudio->isPlaying()) << "with the cylinder out a pull clicks, busy or not";
    EXPECT_EQ(gun->currentBullet, 1) << "and turns nothing";
    EXPECT_EQ(alarms, 2);
}

TEST_F(RevolverTest, TheSwayComesBackAfterAShotOnlyWhileTheRevolverIsStillInHand) {
    BuildRevolver({bulletState::Full, bulletState::Full});
    // The handle is kept to tell a resumed sway from the old one: after the shot IsSwaying is true
    // again, but this routine has ended.
    const RoutineHandle first = gun->shakeHandle;
    EXPECT_TRUE(gun->IsSwaying());
    gun->Use();
    EXPECT_FALSE(gun->IsSwaying()) << "the recoil stops the sway";
    StepSeconds(1.05f);
    EXPECT_TRUE(gun->IsSwaying());
    EXPECT_FALSE(Scheduler::IsRunning(first));

    gun->Use();
    inventory->ItemChangePressed(1); // the empty hand, inside the shot's window
    // Longer than the shot's window, so whatever the shot does at its end has run by now and must
    // have noticed that the gun was put away.
    StepSeconds(1.2f);
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr);
    EXPECT_FALSE(gun->IsSwaying()) << "a put-away revolver does not sway";

    ASSERT_TRUE(!inventory->isBusy);
    inventory->ItemChangePressed(1);
    StepSeconds(1.0f);
    ASSERT_EQ(inventory->EquippedItem.Get(), gun);
    const RoutineHandle again = gun->shakeHandle;
    EXPECT_TRUE(gun->IsSwaying());
    gun->NextBullet();
    // Both rounds were spent above, so the chamber now in line is refilled by index. Otherwise the
    // pull would only click and no recoil would replace the sway.
    gun->reloadSlots[size_t(gun->currentBullet)]->state = bulletState::Full;
    gun->Use();
    StepSeconds(1.05f);
    EXPECT_FALSE(Scheduler::IsRunning(again)) << "one sway at a time";
    EXPECT_TRUE(gun->IsSwaying());
}

TEST_F(RevolverTest, KickGrowsFiveAShotIsCutTo15AndDecaysWhileTheSpreadMultiplierStopsAt18) {
    BuildRevolver({bulletState::Full});
    // The multiplier is kick plus movement, held between 0 and 18 and taken before the kick is
    // limited or decays: 5 + 4 = 9, while -3 + 1 = -2 becomes 0. The kick is then cut to 15 and
    // loses 2.5 per second, so 20 ends at 15 - 2.5 * 0.035 = 14.9125. A kick of 0.01 is smaller
    // than one frame's decay and stops at 0.
    struct Case {
        float kick, movement, multi, kickAfter;
    } cases[] = {
        {5, 4, 9, 5 - 2.5f * Dt}, {20, 4, 18, 15 - 2.5f * Dt}, {0, 40, 18, 0}, {-3, 1, 0, 0}, {0.01f, 0, 0.01f, 0},
    };
    for (const Case& c : cases) {
        gun->gunKick = c.kick;
        gun->CrosshairDynamic(nullptr, nullptr, c.movement);
        EXPECT_FLOAT_EQ(gun->multi, c.multi) << c.kick << " " << c.movement;
        EXPECT_NEAR(gun->gunKick, c.kickAfter, 1e-5f) << c.kick;
    }
    // The cases leave a kick behind; starting from 0 makes the 5 added by one shot readable by
    // itself.
    gun->gunKick = 0;
    gun->Use();
    EXPECT_FLOAT_EQ(gun->gunKick, 5);
}

TEST_F(RevolverTest, AnAimedShotGoesAlongTheCameraAndAnUnaimedOneAlongTheSmoothedSpread) {
    BuildRevolver({bulletState::Full});
    // A turned head keeps the camera's forward off the world axes, so a direction taken from the
    // wrong transform would show.
    head->SetLocalRotation(Quaternion::Euler(10, 20, 0));
    gun->gunKick = 15;
    AimAhead();
    const Vector3 forward = camera->transform().forward();
    EXPECT_EQ(gun->shootDirection, forward);
    EXPECT_EQ(gun->shootRay.origin, camera->transform().position());

    gun->isAiming = false;
    // The aimed call has already decayed the kick to 14.9125; with movement 4 the sum is 18.9125,
    // so this spread is computed at the cap of 18.
    gun->CrosshairDynamic(nullptr, nullptr, 4);
    EXPECT_EQ(gun->shootDirection, forward + gun->spread);
    EXPECT_GT(gun->spread.magnitude(), 0);
    EXPECT_EQ(gun->newSpread.z, 1);
}

TEST_F(RevolverTest, TheCrosshairSitsOnTheAimPointMeasuredFromTheScreenHalvedInWholePixels) {
    BuildRevolver({bulletState::Full});
    // Both sizes are odd on purpose. Whole-pixel halves are 320 and 180, while the true centre is
    // at 320.5 and 180.5, so a centred aim point lands half a pixel off zero.
    RenderSystem::Of(world()).SetScreenSize(641, 361);
    GameObject& cross = Make("Crosshair");
    RectTransform& crosshair = cross.AddComponent<RectTransform>();
    AimAhead();
    gun->CrosshairDynamic(nullptr, &crosshair, 0);
    const Vector3 centre = camera->WorldToScreenPoint(camera->transform().position() + camera->transform().forward());
    EXPECT_NEAR(crosshair.anchoredPosition.x, centre.x - 320, 1e-3f);
    EXPECT_NEAR(crosshair.anchoredPosition.y, centre.y - 180, 1e-3f);
    EXPECT_NEAR(crosshair.anchoredPosition.x, 0.5f, 1e-3f) << "the odd pixel is not halved away";
}

TEST_F(RevolverTest, EachTagAndLayerGetsItsOwnKindOfHit) {
    BuildRevolver({bulletState::Full});
    GameObject& blood = Make("BloodBurst");
    gun->bloodBurstCorpse = &blood.AddComponent<ParticleSystem>();
    // The tag decides whether damage is sent, the ScenarioCollision layer suppresses the decal,
    // and the ragdoll row, which has a Rigidbody, is pushed and bleeds. The first
    // ScenarioCollision row shows the two decisions are independent: it takes damage but gets no
    // mark.
    struct Case {
        const char* tag;
        const char* layer;
        bool body;
        bool damage, decal, shoved;
    } cases[] = {
        {"Enemy", "Default", false, true, true, false},
        {"Scenario", "Default", false, true, true, false},
        {"Breakable", "Default", false, true, true, false},
        {"TVDrain", "Default", false, true, true, false},
        {"Shatterable", "Default", false, true, true, false},
        {"Untagged", "Default", false, false, true, false},
        {"Enemy", "ScenarioCollision", false, true, false, false},
        {"Untagged", "Ragdoll", true, false, true, true},
    };
    for (const Case& c : cases) {
        GameObject& target = Make(std::string("Target") + c.tag + c.layer);
        target.SetTag(c.tag);
        target.SetLayer(LayerMask::NameToLayer(c.layer));
        target.transform().SetPosition(camera->transform().position() + camera->transform().forward() * 3);
        BoxCollider& box = target.AddComponent<BoxCollider>();
        Rigidbody* body = c.body ? &target.AddComponent<Rigidbody>() : nullptr;
        if (body) body->SetUseGravity(false);
        // The target was placed after the last physics step, so its new position must reach the
        // physics scene before the shot is cast in this same frame.
        Physics::SyncTransforms();
        hits.clear();
        // One gun serves all the rows, so its single chamber is refilled and its busy flag cleared
        // by hand before each pull.
        gun->reloadSlots[0]->state = bulletState::Full;
        gun->isBusy = false;
        AimAhead();
        gun->Use();
        ASSERT_EQ(hits.size(), c.damage ? 1u : 0u) << c.tag << " on " << c.layer;
        if (c.damage) {
            EXPECT_EQ(hits[0].collider, &box);
            EXPECT_EQ(hits[0].amount, 100);
        }
        int decals = 0;
        // The mark is looked for among the target's children because a decal is attached to what
        // was hit and moves with it.
        for (Transform* child : target.transform().children())
            decals += child->gameObject().GetComponent<Decal>() ? 1 : 0;
        EXPECT_EQ(decals, c.decal ? 1 : 0) << c.tag << " on " << c.layer;
        if (c.shoved) {
            // The shove shows up in the body's velocity only after a simulation step.
            Step();
            EXPECT_GT(Vector3::Dot(body->velocity(), camera->transform().forward()), 0) << "the ragdoll is shoved";
            EXPECT_EQ(blood.transform().parent(), &target.transform());
            EXPECT_TRUE(gun->bloodBurstCorpse->isPlaying());
        }
        // A target left active would stand in the line of fire of the next row. The wait then lets
        // this shot's window run out, so its ending cannot touch the next shot.
        target.SetActive(false);
        StepSeconds(1.05f);
    }
}

TEST_F(RevolverTest, ReloadAndAimPressesOpenAndCloseTheirViewsThroughTheGraphAndRefuseEachOther) {
    BuildRevolver({bulletState::Stale, bulletState::Full});
    // The key press reaches the gun through the reload graph, so this also checks that the graph
    // file was loaded and bound.
    Press("R");
    EXPECT_TRUE(gun->isReloading);
    EXPECT_EQ(states->StateCheck(), States::GunReload);
    EXPECT_FALSE(gun->canUnEquip);
    Press("R");
    EXPECT_TRUE(gun->isReloading) << "a second press inside the 0.5 s window does nothing";
    gun->Use();
    EXPECT_EQ(alarms, 0) << "no shot while reloading";
    // The first press opens a 0.5 s window that swallows further presses; the closing press has to
    // wait for it.
    StepSeconds(0.5f);
    Press("R");
    EXPECT_FALSE(gun->isReloading);
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_TRUE(gun->canUnEquip);
    StepSeconds(0.5f);

    input->injected()->MouseButton(1, true); // "Zoom"
    Step();
    input->injected()->MouseButton(1, false);
    Step();
    EXPECT_TRUE(gun->isAiming);
    EXPECT_EQ(states->StateCheck(), States::AimDownSights);
    // Raising the sights makes the gun busy for a while. Waiting it out means the reload press
    // below is refused because of aiming, not because of a busy gun.
    StepSeconds(0.3f);
    EXPECT_FALSE(gun->isBusy) << "the sights are up";
    Press("R");
    EXPECT_FALSE(gun->isReloading) << "no reload while aiming";
    Press("Escape");
    EXPECT_FALSE(gun->isAiming);
    // Leaving the sights must hand the camera back at its rest position.
    EXPECT_EQ(camera->transform().localPosition(), Vector3::zero());
}

TEST_F(RevolverTest, AModeThatForbidsTheGunRefusesTheNextPullUntilNormalOrLeavingTheHidingPlace) {
    BuildRevolver({bulletState::Full, bulletState::Full, bulletState::Full});
    states->ChangeState(States::CantMove);
    gun->Use();
    EXPECT_EQ(alarms, 0);
    // The refused pull leaves this flag set, and from then on the flag, not the mode alone, blocks
    // the gun. After HideExitEvent clears it, the next pull fires although the mode is still
    // Dialogue.
    EXPECT_TRUE(gun->eventBusy);
    states->ChangeState(States::Dialogue);
    gun->Use();
    EXPECT_EQ(alarms, 0) << "other modes keep the refusal";
    Message::HideExitEvent.Raise();
    gun->Use();
    EXPECT_EQ(alarms, 1);
    StepSeconds(1.05f);
    states->ChangeState(States::Normal);
    // Set by hand after the change to Normal, so the shot proves that the pull itself clears the
    // flag.
    gun->eventBusy = true;
    gun->Use();
    EXPECT_EQ(alarms, 2) << "a pull in Normal lifts it";
}

TEST_F(RevolverTest, TheCylinderAndTheReserveSurviveASaveIncludingOneTakenDuringAShot) {
    BuildRevolver({bulletState::Full, bulletState::Full, bulletState::Empty});
    RevolverInteractable::Bullets = 7;
    gun->Use();
    // The process id keeps test runs going on side by side out of each other's save folder.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("nh-revolver-" + std::to_string(::getpid()))).string();
    FileSettings settings;
    settings.name = "Slot";
    settings.folder = folder;
    KeyValueFile file(settings);
    // Saved inside the shot's window: chamber 0 is already spent, but the index has not advanced
    // and is stored as 0.
    gun->SaveState(file);
    const RevolverInteractable::ReloadMechanic saved = gun->SaveReloadMechanic();
    EXPECT_EQ(saved.bulletSlotStates,
              (std::vector<bulletState>{bulletState::Stale, bulletState::Full, bulletState::Empty}));

    // The shot must finish first, or its delayed advance would move the index after the load.
    // Reserve, chamber and index are then all changed, so the checks cannot pass on leftover
    // values.
    StepSeconds(1.05f);
    RevolverInteractable::Bullets = 0;
    gun->reloadSlots[0]->state = bulletState::Full;
    gun->currentBullet = 2;
    gun->LoadState(file);
    EXPECT_EQ(RevolverInteractable::Bullets, 7);
    EXPECT_EQ(State(0), bulletState::Stale) << "the fired round stays spent";
    EXPECT_EQ(gun->currentBullet, 0);

    // A short record leaves the remaining chambers as they were, and a surplus fourth state is
    // ignored. An index of 7 is out of range for three chambers: it is reported as an error and
    // comes out as 1, the remainder of 7 / 3.
    struct Case {
        std::vector<bulletState> states;
        int currentBullet;
        std::vector<bulletState> expected;
        int expectedBullet;
        bool logged;
    } cases[] = {
        {{bulletState::Empty}, 1, {bulletState::Empty, bulletState::Stale, bulletState::Stale}, 1, false},
        {{bulletState::Full, bulletState::Full, bulletState::Full, bulletState::Stale},
         0,
         {bulletState::Full, bulletState::Full, bulletState::Full},
         0,
         false},
        {{}, 7, {bulletState::Stale, bulletState::Stale, bulletState::Stale}, 1, true},
    };
    for (const Case& c : cases) {
        for (const auto& slot : gun->reloadSlots) slot->state = bulletState::Stale;
        RevolverInteractable::ReloadMechanic record;
        record.bulletSlotStates = c.states;
        record.currentBullet = c.currentBullet;
        gun->LoadReloadMechanic(record);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(State(int(i)), c.expected[i]) << c.states.size();
        EXPECT_EQ(gun->currentBullet, c.expectedBullet);
        EXPECT_EQ(log.Contains(LogLevel::Error, "Revolver_reload.currentBullet"), c.logged);
    }
    std::filesystem::remove_all(folder);

    // Saved with the cylinder out: it loads at its pulled-out end, and the next reload press opens the
    // view with the spent cases popped out.
    RevolverInteractable::ReloadMechanic out;
    out.bulletSlotStates = {bulletState::Stale, bulletState::Full, bulletState::Full};
    out.cylinderOut = true;
    gun->LoadReloadMechanic(out);
    EXPECT_NEAR((gun->cylinderGrab->transform().position() - gun->cylinderGrab->targetPt->position()).magnitude(), 0,
                1e-5f);
    StepSeconds(1.05f);
    Press("R");
    ASSERT_TRUE(gun->isReloading);
    EXPECT_EQ(gun->reloadSlots[0]->transform().localScale(), Vector3::one() * 1.25f) << "the spent case sticks out";
    EXPECT_EQ(gun->reloadSlots[1]->transform().localScale(), Vector3::one());
    EXPECT_TRUE(gun->reloadSlots[0]->collider->enabled()) << "and can be clicked out";
    EXPECT_TRUE(gun->cylinderGrab->collider->enabled());
}

TEST_F(RevolverTest, AThrowIsRefusedWhileBusyAndOtherwiseTakesTheChambersAwayAndPutsTheGunDown) {
    BuildRevolver({bulletState::Full});
    gun->Use();
    gun->Throw(Vector3::forward());
    // The chamber object doubles as the sign of a throw: it stays active when the throw is refused
    // and is switched off when it goes through.
    EXPECT_TRUE(gun->reloadSlots[0]->gameObject().activeSelf()) << "refused during the shot";
    StepSeconds(1.05f);
    putDowns = 0;
    // Subscribed around this one call, so equip events raised earlier cannot be mistaken for the
    // put-down.
    Message::GunEquipped.Add(&CountPutDown);
    gun->Throw(Vector3::forward());
    Message::GunEquipped.Remove(&CountPutDown);
    EXPECT_FALSE(gun->reloadSlots[0]->gameObject().activeSelf());
    EXPECT_EQ(putDowns, 1);
    EXPECT_FALSE(gun->IsSwaying());
}

} // namespace
} // namespace nh::test
