/*
 * Runs the killer's graph tasks one at a time, without a running graph: a test makes a task, fills
 * its inputs with SetLiteral, calls Check or Tick and reads the outputs back from the same task.
 * The tasks of a test share the fixture's context and the scene objects, so the order of calls
 * matters where one task changes what a later one finds, as when a captive is hung on a hook or
 * taken from a cage. Tests step the world where physics, delays or timers need time to pass.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/killer/KillerActionTasks.h"
#include "characters/victims/Cage.h"
#include "characters/victims/VictimHook.h"
#include "core/audio/AudioSourceRandom.h"
#include "core/util/Probability.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "interactables/BearTrap.h"
#include "interactables/HideBedInteractable.h"
#include "player/Flashlight.h"
#include "tests/characters/victims/VictimFixture.h"

namespace nh::test {
namespace {

using namespace GraphTasks;

// The killer at the origin with a graph context for its tasks, and the captives, hooks, cages and beds
// its actions work on, built in code.
class KillerActionTasksTest : public VictimFixture {
protected:
    // The owner is kept from starting by itself, as the tests drive the tasks by hand. The fixed
    // seed makes draws from Probability repeat from run to run, yet the tests don't count on a
    // particular draw: the beds are compared sorted and either scream pitch is accepted.
    KillerActionTasksTest() {
        killer = &Make("Killer");
        GraphOwner& owner = killer->AddComponent<GraphOwner>();
        owner.startOnEnable = false;
        context.owner = &owner;
        context.agent = killer;
        Probability::Seed(3);
    }

    // The task gets the address of the fixture's own context, so the tasks of one test act for the
    // same killer and the same owner.
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        return task;
    }
    // The three points are children of the hook object. A hook counts as taken once something
    // hangs below victimHookPt, so a test can fill one by parenting an object there.
    VictimHook& Hook(const std::string& name) {
        GameObject& object = Make(name);
        VictimHook& hook = object.AddComponent<VictimHook>();
        hook.victimHookPt = &Make(name + "HangPt", &object.transform()).transform();
        hook.victimDismemberPt = &Make(name + "PartsPt", &object.transform()).transform();
        hook.model = &Make(name + "Model", &object.transform()).transform();
        return hook;
    }
    // A null held makes an empty cage. The cage merely refers to the captive, who is not moved
    // below it.
    Cage& MakeCage(const std::string& name, VictimBindData* held) {
        Cage& cage = Make(name).AddComponent<Cage>();
        cage.victim = held;
        return cage;
    }
    OrsolinClone::HideBedInteractable& Bed(const std::string& name, bool flipped) {
        GameObject& object = Make(name);
        auto& bed = object.AddComponent<OrsolinClone::HideBedInteractable>();
        bed.killerPt = &Make(name + "KillerPt", &object.transform()).transform();
        bed.flipped = flipped;
        return bed;
    }
    // Items go in as Ref<Component>, not as Ref<T>, which is the type TransformIn asks a list
    // entry for. Order is kept and a null item becomes an empty reference, so tests can put gaps
    // into a list.
    template <class T>
    static Value::List ComponentsOf(const std::vector<T*>& items) {
        Value::List list;
        for (T* item : items) list.emplace_back(Ref<Component>(item));
        return list;
    }
    static Value::List ObjectsOf(const std::vector<GameObject*>& items) {
        Value::List list;
        for (GameObject* item : items) list.emplace_back(Ref<GameObject>(item));
        return list;
    }
    // Gives null both for an entry that holds no component reference and for a component that is
    // not a transform, so callers test the result before using it.
    static Transform* TransformIn(const Value& entry) {
        const auto* ref = entry.As<Ref<Component>>();
        return ref ? ref->As<Transform>().Get() : nullptr;
    }

    GameObject* killer = nullptr;
    GraphContext context;
};

TEST_F(KillerActionTasksTest, HooksAreTakenInListOrderAndAFullOrEmptySetAnswersFalseWritingNothing) {
    VictimHook& first = Hook("HookA");
    VictimHook& second = Hook("HookB");
    Captive ada = MakeCaptive("Ada");
    const Value::List hooks = ComponentsOf<VictimHook>({&first, &second});
    // A real object instead of null as the starting value: it tells an output that was left alone
    // from one that was cleared.
    GameObject& sentinel = Make("Untouched");

    auto chop = Task<GetChoppingVictimFromPoint>();
    chop->HookPoints.SetLiteral(hooks);
    chop->ChoosenVictim.SetLiteral(&sentinel);
    EXPECT_FALSE(chop->Check()) << "nothing hangs yet";
    EXPECT_EQ(chop->ChoosenVictim.value().Get(), &sentinel) << "and nothing is written";
    EXPECT_EQ(chop->currentHookPoint.value().Get(), nullptr);

    auto free = Task<GetFreeHookPoint>();
    free->HookPoints.SetLiteral(hooks);
    ASSERT_TRUE(free->Check());
    EXPECT_EQ(free->currentHookPoint.value().Get(), &first.transform());

    auto hang = Task<HangVictimOnHook>();
    hang->ChoosenVictim.SetLiteral(ada.object);
    // The second hook is used on purpose, leaving the first one empty. The later search for a
    // hanging captive then has to step over a free hook.
    hang->currentHookPoint.SetLiteral(&second.transform());
    EXPECT_EQ(hang->Tick(), Status::Success);
    // Two transforms are in play: the captive is parented to the hang point, while HookPt in its
    // bind data, like currentHookPoint in the tasks, is the hook's own transform.
    EXPECT_EQ(ada.object->transform().parent(), second.victimHookPt.Get()) << "hung from the hook's point";
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::Hang);
    EXPECT_EQ(ada.bind->HookPt.Get(), &second.transform());

    // The same task that answered false above now succeeds, so Check reads the hooks afresh at
    // each call. A hit fills six outputs together, all from the one hook and its captive.
    ASSERT_TRUE(chop->Check()) << "the first occupied hook, though it is second in the list";
    EXPECT_EQ(chop->ChoosenVictim.value().Get(), ada.object);
    EXPECT_EQ(chop->ChoosenVictimBody.value().Get(), &ada.bind->model->transform());
    EXPECT_EQ(chop->currentHookPoint.value().Get(), &second.transform());
    EXPECT_EQ(chop->currentHookModel.value().Get(), second.model.Get());
    EXPECT_EQ(chop->victimHookPt.value().Get(), second.victimHookPt.Get());
    EXPECT_EQ(chop->victimDismemberPt.value().Get(), second.victimDismemberPt.Get());

    ASSERT_TRUE(free->Check());
    EXPECT_EQ(free->currentHookPoint.value().Get(), &first.transform()) << "the one left free";
    // A bare object with no captive data, put there without HangVictimOnHook. Being a child of the
    // hang point is enough to make the hook taken.
    Make("Bram", first.victimHookPt.Get());
    EXPECT_FALSE(free->Check()) << "every hook is taken";

    auto again = Task<HangVictimOnHook>();
    // The second hook still holds Ada, so Cato has to be refused although he is a valid captive.
    again->ChoosenVictim.SetLiteral(MakeCaptive("Cato").object);
    again->currentHookPoint.SetLiteral(&second.transform());
    EXPECT_EQ(again->Tick(), Status::Failure) << "a taken hook holds one captive";
}

TEST_F(KillerActionTasksTest, TheKillerTakesTheCaptiveOfTheFirstFullCageAndAnEmptyCageGivesNothing) {
    Captive ada = MakeCaptive("Ada");
    Cage& empty = MakeCage("CellEmpty", nullptr);
    Cage& full = MakeCage("CellFull", ada.bind);

    auto check = Task<CheckCages>();
    // The null entry comes first, so the search must pass over it as well as over the empty cage.
    check->cages.SetLiteral(ComponentsOf<Cage>({nullptr, &empty}));
    EXPECT_FALSE(check->Check());
    check->cages.SetLiteral(ComponentsOf<Cage>({&empty, &full}));
    ASSERT_TRUE(check->Check());
    EXPECT_EQ(check->GotVictim.value().Get(), ada.object);
    EXPECT_EQ(check->ChoosenCage.value().Get(), &full);

    // CheckCages above just finds the captive and leaves her in the cage. Taking her out is the
    // work of CheckSpecificCage, whose Check therefore changes the scene: the same call answers
    // true once and false the next time.
    auto take = Task<CheckSpecificCage>();
    take->ChoosenCage.SetLiteral(&empty);
    EXPECT_FALSE(take->Check());
    take->ChoosenCage.SetLiteral(Ref<Cage>());
    EXPECT_FALSE(take->Check()) << "no cage chosen";
    take->ChoosenCage.SetLiteral(&full);
    EXPECT_TRUE(take->Check());
    EXPECT_EQ(full.victim.Get(), nullptr) << "taken out";
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::Idle);
    EXPECT_FALSE(take->Check()) << "the cage is empty now";
}

TEST_F(KillerActionTasksTest, PanicReachesTheChosenCaptiveAndEveryListedOne) {
    Captive ada = MakeCaptive("Ada"), bram = MakeCaptive("Bram"), cato = MakeCaptive("Cato");
    auto one = Task<VictimMakePanic>();
    one->ChoosenVictim.SetLiteral(ada.object);
    EXPECT_EQ(one->Tick(), Status::Success);
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::Panic);

    auto all = Task<MultipleVictimsMakePanic>();
    // The null and the object without captive data stand between Bram and Cato. Cato's panic shows
    // that the loop goes on past them, and the task still reports success.
    all->AllVictims.SetLiteral(ObjectsOf({bram.object, nullptr, &Make("NotACaptive"), cato.object}));
    EXPECT_EQ(all->Tick(), Status::Success);
    EXPECT_EQ(bram.bind->GetCurrentState(), VictimStates::Panic);
    EXPECT_EQ(cato.bind->GetCurrentState(), VictimStates::Panic);

    auto body = Task<GetVictimBody>();
    // The body is the transform of the captive's model, not that of the captive object itself.
    body->ChoosenVictim.SetLiteral(cato.object);
    body->Tick();
    EXPECT_EQ(body->VictimBody.value().Get(), &cato.bind->model->transform());
}

TEST_F(KillerActionTasksTest, UnflippedBedsComeShuffledWithTheirStandPointsAndFlippedOnesOrNonBedsAreLeftOut) {
    auto& a = Bed("BedA", false);
    auto& b = Bed("BedB", true);
    auto& c = Bed("BedC", false);
    auto& d = Bed("BedD", false);
    GameObject& chair = Make("Chair");
    auto beds = Task<GetUnflippedBeds>();
    beds->houseBeds.SetLiteral(
        ObjectsOf({&a.gameObject(), &b.gameObject(), &chair, nullptr, &c.gameObject(), &d.gameObject()}));
    // The output starts with the chair in it. Were the task to append instead of replace, the list
    // would hold four entries, not three.
    beds->unflippedBeds.SetLiteral(Value::List{Value(Ref<Component>(&chair.transform()))});
    EXPECT_EQ(beds->Tick(), Status::Success);
    const Value::List list = beds->unflippedBeds.value();
    const Value::List stands = beds->unflippedBedsKillerPts.value();
    ASSERT_EQ(list.size(), 3u) << "the earlier content is replaced; the flipped bed and the chair are left out";
    ASSERT_EQ(stands.size(), 3u);
    std::vector<std::string> names;
    // The order is random, so the pairs are checked index by index: stands[i] must belong to
    // list[i]. Shuffling one list without the other would send the killer to the wrong bed's stand
    // point.
    for (size_t i = 0; i < list.size(); ++i) {
        Transform* bed = TransformIn(list[i]);
        ASSERT_NE(bed, nullptr);
        names.push_back(bed->gameObject().name());
        EXPECT_EQ(TransformIn(stands[i]), bed->GetComponent<OrsolinClone::HideBedInteractable>()->killerPt.Get())
            << "parallel at " << i;
    }
    // Sorting takes the shuffle out of the comparison, leaving just the question of which beds
    // were chosen.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BedA", "BedC", "BedD"}));

    struct Case {
        int index;
        bool more, current;
    };
    // The list has three beds, so index 2 is the last that passes and 3 is one past the end. The
    // index -1 passes in both tasks: only the upper end of the list limits them.
    for (const Case& k : {Case{0, true, true}, Case{2, true, true}, Case{3, false, false}, Case{-1, true, true}}) {
        auto more = Task<CheckFlippedBeds>();
        more->unflippedBeds.SetLiteral(list);
        more->count.SetLiteral(k.index);
        auto current = Task<CheckCurrentFlippedBeds>();
        current->unflippedBeds.SetLiteral(list);
        current->current.SetLiteral(k.index);
        EXPECT_EQ(more->Check(), k.more) << k.index;
        EXPECT_EQ(current->Check(), k.current) << k.index;
    }

    // The same task runs a second time with no bed left to offer. Both outputs must come back
    // empty rather than keep the three entries of the first run.
    a.flipped = c.flipped = d.flipped = true;
    beds->Tick();
    EXPECT_TRUE(beds->unflippedBeds.value().empty());
    EXPECT_TRUE(beds->unflippedBedsKillerPts.value().empty());
    auto none = Task<CheckFlippedBeds>();
    none->unflippedBeds.SetLiteral(beds->unflippedBeds.value());
    // The smallest case of the upper limit: 0 is not below a size of 0, so even the first index
    // fails on an empty list.
    none->count.SetLiteral(0);
    EXPECT_FALSE(none->Check()) << "all flipped: nothing to step through";
    auto noCurrent = Task<CheckCurrentFlippedBeds>();
    noCurrent->unflippedBeds.SetLiteral(Value::List{});
    noCurrent->current.SetLiteral(0);
    EXPECT_FALSE(noCurrent->Check());
}

TEST_F(KillerActionTasksTest, FlippingAsksOnlyThatBedToTurnOverAfterItsDelay) {
    auto& bed = Bed("Bed", false);
    auto& other = Bed("Other", false);
    auto flip = Task<FlipBed>();
    flip->BedToFlip.SetLiteral(&bed.transform());
    flip->Delay.SetLiteral(0.5f);
    flip->Duration.SetLiteral(0.2f);
    // Success comes at once and the task is not ticked again, so the turning goes on without it.
    // After 0.3 s the 0.5 s delay still runs; after 0.3 + 0.4 = 0.7 s both the delay and the 0.2 s
    // duration have passed.
    EXPECT_EQ(flip->Tick(), Status::Success);
    StepSeconds(0.3f);
    EXPECT_FALSE(bed.flipped) << "still waiting its delay";
    StepSeconds(0.4f);
    EXPECT_TRUE(bed.flipped);
    EXPECT_FALSE(other.flipped);
}

TEST_F(KillerActionTasksTest, ABearTrapWithinThreeMetresOfTheChestIsNoticedOnItsLayersOnly) {
    constexpr int TrapLayer = 21;
    struct Case {
        const char* what;
        Vector3 at;
        int layer;
        bool trap;
        bool noticed;
    };
    const Case cases[] = {
        {"beside the killer", {2.5f, 0, 0}, TrapLayer, true, true},
        {"too far", {3.6f, 0, 0}, TrapLayer, true, false},
        {"on another layer", {1, 0, 0}, DefaultLayer, true, false},
        {"a box, not a trap", {1, 0, 0}, TrapLayer, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& trap = Box("Trap", c.at, c.layer, {0.4f, 0.1f, 0.4f});
        // The trap's collider is a trigger, so the search has to take triggers into account or the
        // first case would find nothing.
        trap.GetComponent<BoxCollider>()->SetIsTrigger(true);
        if (c.trap) trap.AddComponent<OrsolinClone::BearTrap>();
        Step();
        auto near = Task<CheckForNearbyBearTraps>();
        // The mask has one bit for each layer: layer 21 is 1u << 21, so a trap on the default
        // layer is not seen even at 1 m.
        near->bearTrapLayers.SetLiteral(LayerMaskBits{1u << TrapLayer});
        EXPECT_EQ(near->Check(), c.noticed);
        // The trap must be gone before the next case. The one at 2.5 m, if left, would be noticed
        // in the cases that expect nothing.
        world().Destroy(trap);
        Step();
    }
}

TEST_F(KillerActionTasksTest, TrapCountAndTheTrappedPositionAreHandedToTheGraph) {
    // SpawnedTraps is static and outlives the test, so its value is put back for the tests that
    // follow. The check in between is an EXPECT, which lets the restoring line run even when the
    // count is wrong.
    const int before = OrsolinClone::BearTrap::SpawnedTraps;
    OrsolinClone::BearTrap::SpawnedTraps = 4;
    auto count = Task<BearTrapsSpawnedCheck>();
    count->Tick();
    EXPECT_EQ(count->SpawnedBearTraps.value(), 4);
    OrsolinClone::BearTrap::SpawnedTraps = before;

    GameObject& marker = Make("Marker");
    GameObject& trap = Make("Trap");
    trap.transform().SetPosition({3, 0, -2});
    // The marker, given as target, is what gets moved; the trap is only read.
    auto store = Task<TrappedPositionStore>();
    store->target.SetLiteral(&marker.transform());
    store->trapTransform.SetLiteral(&trap.transform());
    store->Tick();
    EXPECT_EQ(marker.transform().position(), (Vector3{3, 0, -2}));
}

TEST_F(KillerActionTasksTest, TheScreamCycleScreamsAtOneOfItsPitchesWaitsForTheClipThenPausesInRange) {
    GameObject& voice = Make("Voice");
    AudioSource& source = voice.AddComponent<AudioSource>();
    source.playOnAwake = false;
    AudioSourceRandom& scream = voice.AddComponent<AudioSourceRandom>();
    scream.Audio.AudioSource = &source;
    // One channel of 44100 samples at 44100 per second lasts one second. No step comes between the
    // first two ticks, so the clip is certain to be playing at the second.
    scream.Audio.clips = {AudioClip::Create("scream", 1, 44100, std::vector<float>(44100, 0.1f))};
    auto cycle = Task<KillerScreamChange>();
    cycle->scream.SetLiteral(&scream);
    cycle->lowPitch.SetLiteral(0.8f);
    cycle->highPitch.SetLiteral(1.3f);
    cycle->pauseRange.SetLiteral(Vector2{1, 2});

    // The cycle goes from Ready to Screaming to Pausing and back to Ready. The state stays in the
    // task between ticks, so the same task is used for three rounds to show that Ready leads into
    // a new scream.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(cycle->Tick(), Status::Success);
        EXPECT_EQ(cycle->state(), KillerScreamChange::State::Screaming);
        EXPECT_TRUE(source.isPlaying());
        EXPECT_TRUE(scream.Audio.Pitch.Min == 0.8f || scream.Audio.Pitch.Min == 1.3f) << scream.Audio.Pitch.Min;
        EXPECT_EQ(scream.Audio.Pitch.Min, scream.Audio.Pitch.Max) << "exactly that pitch";
        cycle->Tick();
        EXPECT_EQ(cycle->state(), KillerScreamChange::State::Screaming) << "still screaming";
        // Stopped by hand instead of stepping through the whole clip: the end of the scream is
        // read from the source no longer playing.
        source.Stop();
        cycle->Tick();
        EXPECT_EQ(cycle->state(), KillerScreamChange::State::Pausing);
        EXPECT_GE(cycle->pauseLength(), 1.0f);
        EXPECT_LE(cycle->pauseLength(), 2.0f);
        float waited = 0;
        // The bound of 3 s lies above the longest pause of 2 s, so a cycle that never gets ready
        // fails the check below instead of hanging the test.
        while (cycle->state() == KillerScreamChange::State::Pausing && waited < 3) {
            Step(0.1f);
            waited += 0.1f;
            cycle->Tick();
        }
        EXPECT_EQ(cycle->state(), KillerScreamChange::State::Ready);
        // The end of the pause is noticed at a tick, and ticks come every 0.1 s: a pause of 1.23 s
        // is seen at 1.3 s. One step of lateness plus a little rounding gives 0.11.
        EXPECT_NEAR(waited, cycle->pauseLength(), 0.11f);
    }
}

TEST_F(KillerActionTasksTest, TheBabysGunDelayAddsUpWhileTheGunIsHeldAndIsNeverReset) {
    auto delay = Task<BabyGunDelay>();
    delay->delay.SetLiteral(0.25f);
    struct Case {
        bool gun;
        bool expected;
        float timer;
    };
    // 0.1 s per step: two with the gun, one without (the time is kept), then the delay is reached;
    // put down and taken up again it is true at once.
    const Case cases[] = {{true, false, 0.1f}, {true, false, 0.2f},  {false, false, 0.2f},
                          {true, true, 0.3f},  {false, false, 0.3f}, {true, true, 0.4f}};
    // The step comes first, so that Check finds a frame of 0.1 s to add. With a delay of 0.25 s
    // the answer is false at 0.2 and true at 0.3. The fifth case shows that a timer past the delay
    // is not enough: without the gun the answer is false.
    for (const Case& c : cases) {
        Step(0.1f);
        delay->playerHasGun.SetLiteral(c.gun);
        EXPECT_EQ(delay->Check(), c.expected);
        EXPECT_NEAR(delay->timer(), c.timer, 1e-4f);
    }
}

TEST_F(KillerActionTasksTest, AfterALoadTheVariablesFollowTheRespawnedCaptivesByNameAndTheLiveOnesStayOn) {
    VictimCreator& made = MakeCreator();
    Captive ada = MakeCaptive("Victim_Ada"), bram = MakeCaptive("Victim_Bram");
    made.spawnedVictims = {ada.bind, bram.bind};
    // These share their names with the spawned captives and stand for the objects the variables
    // held before. The name is the only link between the old object and its replacement.
    GameObject& oldAda = Make("Victim_Ada");
    GameObject& oldBram = Make("Victim_Bram");
    GameObject& stranger = Make("Victim_Zed");

    auto load = Task<LoadVictimData>();
    load->CarriedVictim.SetLiteral(&oldBram);
    load->DroppedVictims.SetLiteral(ObjectsOf({&oldAda}));
    load->Tick();
    EXPECT_TRUE(oldBram.activeSelf()) << "with no chosen captive nothing is changed";
    EXPECT_EQ(load->CarriedVictim.value().Get(), &oldBram);
    EXPECT_TRUE(oldAda.activeSelf());

    // The chosen captive is what lets the task run at all: the same carried and dropped variables
    // were left alone a moment ago. The old Ada is now both chosen and dropped, and both variables
    // must end at the spawned one.
    load->ChoosenVictim.SetLiteral(&oldAda);
    load->Tick();
    EXPECT_EQ(load->ChoosenVictim.value().Get(), ada.object);
    EXPECT_EQ(load->VictimBody.value().Get(), &ada.bind->model->transform());
    // The old object is switched off, not destroyed, once the variable has moved on to the spawned
    // captive.
    EXPECT_FALSE(oldAda.activeSelf());
    EXPECT_EQ(load->CarriedVictim.value().Get(), bram.object);
    EXPECT_EQ(load->CarriedVictimBody.value().Get(), &bram.bind->model->transform());
    EXPECT_FALSE(oldBram.activeSelf());
    ASSERT_EQ(load->DroppedVictims.value().size(), 1u);
    EXPECT_EQ(load->DroppedVictims.value()[0].As<Ref<GameObject>>()->Get(), ada.object);

    // Run again: every variable already holds the spawned captive, which stays on.
    load->DroppedVictims.SetLiteral(ObjectsOf({ada.object, &stranger}));
    // Old and spawned object are now the same one, so switching off the old one without comparing
    // them first would turn off the live captive.
    load->Tick();
    EXPECT_TRUE(ada.object->activeSelf());
    EXPECT_TRUE(bram.object->activeSelf()) << "the carried captive that already is the spawned one";
    EXPECT_TRUE(stranger.activeSelf()) << "no captive of that name";
    EXPECT_EQ(load->ChoosenVictim.value().Get(), ada.object);
    EXPECT_EQ(load->CarriedVictim.value().Get(), bram.object);
}

TEST_F(KillerActionTasksTest, SwitchingOffTheMetersAndTheFlashlightLeavesThePlayerItself) {
    GameObject& player = Make("Player");
    GameObject& model = Make("FlashlightModel", &player.transform());
    Flashlight& light = player.AddComponent<Flashlight>();
    light.flashlightModel = &model;
    GameObject& hud = Make("StealthMeters");
    Component& meters = hud.AddComponent<Cage>(); // any component stands for the meters here
    // Flashlight sits on the player itself, so switching off its object would take the player
    // along; the model below it is switched off instead. For the meters it is the component's
    // whole object that goes off.
    auto off = Task<DisableMeterAndFlashlight>();
    off->flashlight.SetLiteral(&light);
    off->metersStealth.SetLiteral(&meters);
    EXPECT_EQ(off->Tick(), Status::Success);
    EXPECT_FALSE(model.activeSelf());
    EXPECT_FALSE(hud.activeSelf());
    EXPECT_TRUE(player.activeSelf());
}

} // namespace
} // namespace nh::test
