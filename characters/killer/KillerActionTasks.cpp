/*
 * Gives the killer's graph its conditions and actions for captives, hooks, cages, beds, bear traps
 * and screams, and registers them by name. Tasks work together through graph variables:
 * GetFreeHookPoint writes the hook it found, and HangVictimOnHook reads a hook point when it runs
 * later. Every action ends within the call that starts it, so work that spans frames, such as the
 * scream cycle, keeps its progress in members and advances each time the graph runs it again. List
 * entries arrive as loosely typed values, which the helpers at the top turn into objects or
 * components.
 */
#include "characters/killer/KillerActionTasks.h"

#include <algorithm>

#include "characters/victims/Cage.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "characters/victims/VictimHook.h"
#include "core/audio/AudioSourceRandom.h"
#include "core/hub/Message.h"
#include "core/util/Probability.h"
#include "engine/base/Random.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "interactables/BearTrap.h"
#include "interactables/HideBedInteractable.h"
#include "player/Flashlight.h"
#include "player/PlayerStates.h"

namespace GraphTasks {

namespace {

// A list entry as a scene object, whether the list holds objects or components.
nh::GameObject* ObjectOf(const nh::Value& value) {
    if (const auto* object = value.As<nh::Ref<nh::GameObject>>()) return object->Get();
    if (const auto* component = value.As<nh::Ref<nh::Component>>())
        if (nh::Component* c = component->Get()) return &c->gameObject();
    // An entry of another type, and a component that is gone, both end here as null; callers test
    // for it.
    return nullptr;
}

// The entry's own component wins when it is a T. Otherwise T is looked up on the entry's object,
// so a list of objects or of plain transforms serves as well as a list of T.
template <class T>
T* ComponentOf(const nh::Value& value) {
    if (const auto* component = value.As<nh::Ref<nh::Component>>())
        if (T* typed = component->template As<T>().Get()) return typed;
    nh::GameObject* object = ObjectOf(value);
    return object ? object->GetComponent<T>() : nullptr;
}

nh::Transform* TransformOf(const nh::Ref<nh::GameObject>& object) {
    nh::GameObject* o = object.Get();
    return o ? &o->transform() : nullptr;
}

// Null for a missing victim, one without bind data or one without a model, so callers can pass on
// whatever they hold.
nh::Transform* ModelOf(nh::GameObject* victim) {
    const VictimBindData* bound = victim ? victim->GetComponent<VictimBindData>() : nullptr;
    return bound ? TransformOf(bound->model) : nullptr;
}

// Works for any task with these four outputs. Both hook conditions use it, so they fill the same
// set and later tasks need not know which of them ran.
template <class Task>
void WriteHook(Task& task, VictimHook& hook) {
    task.currentHookPoint.Set(nh::Ref<nh::Transform>(&hook.transform()));
    task.currentHookModel.Set(hook.model);
    task.victimHookPt.Set(hook.victimHookPt);
    task.victimDismemberPt.Set(hook.victimDismemberPt);
}

// A missing victim, or one without bind data, is passed over, which lets the list version below go
// through its entries unchecked.
void Panic(nh::GameObject* victim) {
    if (VictimBindData* bound = victim ? victim->GetComponent<VictimBindData>() : nullptr)
        bound->TryToChangeState(VictimStates::Panic);
}

// Created on the first call and then kept, so successive shuffles draw from one stream, apart from
// the nh::Random that the scream pauses use.
nh::RandomStream& BedShuffleStream() {
    static nh::RandomStream stream(0x42454453u);
    return stream;
}

} // namespace

// Takes the first occupied hook in list order. The outputs are written on success alone, so after
// a false they still hold what an earlier run found.
bool GetChoppingVictimFromPoint::OnCheck() {
    for (const nh::Value& entry : HookPoints.value()) {
        VictimHook* hook = ComponentOf<VictimHook>(entry);
        if (!hook || !hook->isOccupied()) continue;
        nh::GameObject* victim = hook->victim.Get();
        ChoosenVictim.Set(hook->victim);
        // A victim without bind data leaves ChoosenVictimBody as it was, although ChoosenVictim
        // has already changed.
        if (victim && victim->GetComponent<VictimBindData>())
            ChoosenVictimBody.Set(nh::Ref<nh::Transform>(ModelOf(victim)));
        WriteHook(*this, *hook);
        return true;
    }
    return false;
}

// The opposite search: the first hook that is not occupied. Nothing is reserved here, so the hook
// may be taken before the victim gets there, and HangVictimOnHook asks again.
bool GetFreeHookPoint::OnCheck() {
    for (const nh::Value& entry : HookPoints.value()) {
        VictimHook* hook = ComponentOf<VictimHook>(entry);
        if (!hook || hook->isOccupied()) continue;
        WriteHook(*this, *hook);
        return true;
    }
    return false;
}

void HangVictimOnHook::OnExecute() {
    nh::GameObject* victim = ChoosenVictim.value().Get();
    nh::Transform* point = currentHookPoint.value().Get();
    VictimHook* hook = point ? point->GetComponent<VictimHook>() : nullptr;
    nh::Transform* hangPt = hook ? hook->victimHookPt.Get() : nullptr;
    // All tests come before the first change, so a failure leaves the victim as it was. hangPt is
    // set just when hook is, which makes the call on hook valid at the end of the condition.
    if (!victim || !hangPt || hook->isOccupied()) {
        EndAction(false);
        return;
    }
    // Navigation and physics have to let go first; an enabled agent or a dynamic body would go on
    // moving the victim off the hook.
    if (auto* agent = victim->GetComponent<nh::NavMeshAgent>()) agent->SetEnabled(false);
    if (auto* body = victim->GetComponent<nh::Rigidbody>()) body->SetIsKinematic(true);
    victim->transform().SetParent(hangPt, false);
    // A zero local position and no local rotation put the victim exactly on the hang point,
    // whatever its pose was before.
    victim->transform().SetLocalPosition(nh::Vector3::zero());
    victim->transform().SetLocalRotation(nh::Quaternion::identity());
    hook->SetVictim(victim);
    if (VictimBindData* bound = victim->GetComponent<VictimBindData>()) {
        // The hook point is handed over before the state change, so it is already set when Hang
        // begins.
        bound->SetHookPt(point);
        bound->TryToChangeState(VictimStates::Hang);
    }
    EndAction(true);
}

void VictimMakePanic::OnExecute() {
    Panic(ChoosenVictim.value().Get());
    EndAction(true);
}

void MultipleVictimsMakePanic::OnExecute() {
    for (const nh::Value& entry : AllVictims.value()) Panic(ObjectOf(entry));
    EndAction(true);
}

void GetVictimBody::OnExecute() {
    // Writes an empty reference when there is no victim or no model, so a body from an earlier
    // victim does not linger.
    VictimBody.Set(nh::Ref<nh::Transform>(ModelOf(ChoosenVictim.value().Get())));
    EndAction(true);
}

// Points the graph's victim variables at the creator's spawned objects, matching them by name, and
// switches the replaced objects off. Without a chosen victim or a creator it does nothing, carried
// and dropped victims included, and still reports success so the graph goes on.
void LoadVictimData::OnExecute() {
    nh::GameObject* chosen = ChoosenVictim.value().Get();
    const VictimCreator* creator = VictimCreator::Instance.Get();
    if (!chosen || !creator) {
        EndAction(true);
        return;
    }
    // Replaces `held` by `spawned` when both have the same name and are two objects.
    const auto rebind = [](nh::GameObject* held, nh::GameObject& spawned) {
        // The identity test keeps a second run from switching off a victim that is already the
        // spawned one.
        if (!held || held == &spawned || held->name() != spawned.name()) return false;
        held->SetActive(false);
        return true;
    };
    for (const nh::Ref<VictimBindData>& entry : creator->spawnedVictims) {
        VictimBindData* spawned = entry.Get();
        if (!spawned) continue;
        nh::GameObject& object = spawned->gameObject();
        // The variable is read again for each spawned victim, so after a swap it holds the new
        // object. The chosen and the carried victim are tested apart, because both may name the
        // same old object; switching that object off the first time does not stop the second
        // match, which goes by name.
        if (rebind(ChoosenVictim.value().Get(), object)) {
            ChoosenVictim.Set(nh::Ref<nh::GameObject>(&object));
            VictimBody.Set(nh::Ref<nh::Transform>(TransformOf(spawned->model)));
        }
        if (rebind(CarriedVictim.value().Get(), object)) {
            CarriedVictim.Set(nh::Ref<nh::GameObject>(&object));
            CarriedVictimBody.Set(nh::Ref<nh::Transform>(TransformOf(spawned->model)));
        }
    }
    // Works on a copy of the list. Entries are replaced in place, so order and length stay the
    // same, and the variable is written back just when something changed.
    nh::Value::List dropped = DroppedVictims.value();
    if (!dropped.empty()) {
        bool changed = false;
        for (const nh::Ref<VictimBindData>& entry : creator->spawnedVictims)
            if (VictimBindData* spawned = entry.Get())
                for (nh::Value& held : dropped)
                    if (rebind(ObjectOf(held), spawned->gameObject())) {
                        held = nh::Value(nh::Ref<nh::GameObject>(&spawned->gameObject()));
                        changed = true;
                    }
        if (changed) DroppedVictims.Set(dropped);
    }
    EndAction(true);
}

// Stops at the first cage that holds a victim, in list order; with none, both outputs keep their
// earlier values.
bool CheckCages::OnCheck() {
    for (const nh::Value& entry : cages.value()) {
        Cage* cage = ComponentOf<Cage>(entry);
        VictimBindData* victim = cage ? cage->victim.Get() : nullptr;
        if (!victim) continue;
        GotVictim.Set(nh::Ref<nh::GameObject>(&victim->gameObject()));
        ChoosenCage.Set(nh::Ref<Cage>(cage));
        return true;
    }
    return false;
}

bool CheckSpecificCage::OnCheck() {
    Cage* cage = ChoosenCage.value().Get();
    if (!cage || !cage->victim.Get()) return false;
    // This condition has an effect: every successful check tells the cage that the killer chose
    // its victim, so a graph that checks repeatedly also calls it repeatedly.
    cage->KillerChooseVictim();
    return true;
}

void GetUnflippedBeds::OnExecute() {
    std::vector<OrsolinClone::HideBedInteractable*> beds;
    for (const nh::Value& entry : houseBeds.value()) {
        nh::GameObject* object = ObjectOf(entry);
        auto* bed = object ? object->GetComponent<OrsolinClone::HideBedInteractable>() : nullptr;
        // Entries that are gone, are not beds or are already flipped drop out here, so the results
        // can be shorter than houseBeds or empty.
        if (bed && !bed->flipped) beds.push_back(bed);
    }
    nh::RandomGenerator& random = BedShuffleStream().generator();
    // Each position swaps with a random one from itself to the end; the upper bound is excluded,
    // as beds.size() would be past the last bed. With three beds the picks come from 0 to 2, then
    // 1 to 2, then 2 alone.
    for (size_t i = 0; i < beds.size(); ++i)
        std::swap(beds[i], beds[static_cast<size_t>(random.Range(static_cast<int>(i), static_cast<int>(beds.size())))]);
    nh::Value::List transforms, killerPts;
    // The two lists are split after the shuffle, so the same index means the same bed in both. A
    // bed without a killer point adds an empty entry instead of being skipped, which would shift
    // the later ones.
    for (OrsolinClone::HideBedInteractable* bed : beds) {
        transforms.emplace_back(nh::Ref<nh::Component>(&bed->transform()));
        killerPts.emplace_back(nh::Ref<nh::Component>(bed->killerPt.Get()));
    }
    unflippedBeds.Set(transforms);
    unflippedBedsKillerPts.Set(killerPts);
    EndAction(true);
}

void FlipBed::OnExecute() {
    // The action does not wait: delay and duration travel with the event, and the graph moves on
    // before the flip is over.
    Message::FlipBedEvent.Raise(BedToFlip.value().Get(), Delay.value(), Duration.value());
    EndAction(true);
}

void EjectPlayerIfUnderThisBed::OnExecute() {
    const nh::Transform* bed = BedToFlip.value().Get();
    nh::Transform* body = player.value().Get();
    auto* states = body ? body->GetComponent<OrsolinClone::PlayerStates>() : nullptr;
    // The hiding mode does not say where the player hides, so the distance ties it to this bed. At
    // Reach or beyond, the player stays hidden.
    if (bed && states && states->StateCheck() == OrsolinClone::PlayerMode::Hiding &&
        nh::Vector3::Distance(bed->position(), body->position()) < Reach)
        states->ChangeState(OrsolinClone::PlayerMode::StandFromHiding);
    EndAction(true);
}

// With three beds, counts 0, 1 and 2 pass and 3 fails. The cast keeps the comparison signed.
bool CheckFlippedBeds::OnCheck() { return count.value() < static_cast<int>(unflippedBeds.value().size()); }

bool CheckCurrentFlippedBeds::OnCheck() {
    // The size becomes an int before 1 is taken off: for an empty list that gives -1, so current 0
    // fails, where an unsigned size would wrap round to a huge number.
    return current.value() <= static_cast<int>(unflippedBeds.value().size()) - 1;
}

bool CheckForNearbyBearTraps::OnCheck() {
    const nh::GameObject* agent = agentObject();
    if (!agent) return false;
    // The sphere is centred Height above the agent's origin, and a single trap in it is enough.
    const nh::Vector3 centre = agent->transform().position() + nh::Vector3{0, Height, 0};
    // The trap's component sits on its trigger, so the query must see triggers.
    for (nh::Collider* collider :
         nh::Physics::OverlapSphere(centre, Radius, bearTrapLayers.value().value, nh::QueryTriggerInteraction::Collide))
        if (collider->GetComponent<OrsolinClone::BearTrap>()) return true;
    return false;
}

void BearTrapsSpawnedCheck::OnExecute() {
    SpawnedBearTraps.Set(OrsolinClone::BearTrap::SpawnedTraps);
    EndAction(true);
}

void TrappedPositionStore::OnExecute() {
    nh::Transform* moved = target.value().Get();
    const nh::Transform* trap = trapTransform.value().Get();
    // Moves the target to the trap's position and leaves its rotation alone. If either is missing
    // nothing moves, yet the action succeeds.
    if (moved && trap) moved->SetPosition(trap->position());
    EndAction(true);
}

void KillerScreamChange::OnExecute() {
    AudioSourceRandom* player = scream.value().Get();
    // Each run handles one state and moves on by at most one step: Ready starts a scream,
    // Screaming waits for it to end, Pausing counts down to Ready. The graph has to keep running
    // the action for the cycle to advance.
    switch (state_) {
    case State::Ready:
        if (player) {
            const float pitch = Probability::CoinFlip() ? lowPitch.value() : highPitch.value();
            // Both ends get the same value, so the pitch is exactly the low or the high one.
            player->Audio.Pitch = {pitch, pitch};
            player->PlayRandom();
        }
        state_ = State::Screaming;
        break;
    case State::Screaming:
        // A missing audio source counts as a finished scream, so the cycle goes on instead of
        // waiting for ever.
        if (!player || !player->Audio.isPlaying()) {
            pauseTimer_ = 0;
            const nh::Vector2 range = pauseRange.value();
            pauseLength_ = nh::Random::Range(range.x, range.y);
            state_ = State::Pausing;
        }
        break;
    case State::Pausing:
        // Adds one frame's time per run, so the pause has its drawn length when the action runs
        // once per frame; run less often, it lasts longer.
        pauseTimer_ += nh::Time::deltaTime();
        if (pauseTimer_ >= pauseLength_) state_ = State::Ready;
        break;
    }
    EndAction(true);
}

// Counts frame time while the gun is held, so it expects one check per frame. A check without the
// gun returns before the timer and neither adds to it nor clears it: with a delay of 3 s, 2 s held
// before a break leave 1 s to go.
bool BabyGunDelay::OnCheck() {
    if (!playerHasGun.value()) return false;
    timer_ += nh::Time::deltaTime();
    return timer_ >= delay.value();
}

void DisableMeterAndFlashlight::OnExecute() {
    // The flashlight component rides on the player's own object; its model carries the beam.
    if (Flashlight* light = flashlight.value().Get()) {
        light->FlashLightOff();
        if (nh::GameObject* model = light->flashlightModel.Get()) model->SetActive(false);
    }
    // The flashlight and the meters are handled apart, so one missing does not keep the other on.
    if (nh::Component* meters = metersStealth.value().Get()) meters->gameObject().SetActive(false);
    EndAction(true);
}

// Graphs refer to tasks and parameters by these strings, so a C++ member can be renamed freely
// while its string stays.
NH_REGISTER_TASKS(KillerActions) {
    using nh::VarKind;
    // A type gives the kind of the value, the kind of its elements when it is a list (None
    // otherwise) and the component's type name, which stays empty for plain objects.
    const nh::VarType transform{VarKind::Component, VarKind::None, "Transform"};
    const nh::VarType transforms{VarKind::List, VarKind::Component, "Transform"};
    const nh::VarType objects{VarKind::List, VarKind::Object, ""};
    const nh::VarType hooks{VarKind::List, VarKind::Component, "VictimHook"};
    const nh::VarType cage{VarKind::Component, VarKind::None, "Cage"};
    const nh::VarType cages{VarKind::List, VarKind::Component, "Cage"};
    nh::TaskRegistry::Condition<GetChoppingVictimFromPoint>("GetChoppingVictimFromPoint")
        .Param("ChoosenVictim", &GetChoppingVictimFromPoint::ChoosenVictim)
        .Param("ChoosenVictimBody", &GetChoppingVictimFromPoint::ChoosenVictimBody, transform)
        .Param("HookPoints", &GetChoppingVictimFromPoint::HookPoints, hooks)
        .Param("currentHookPoint", &GetChoppingVictimFromPoint::currentHookPoint, transform)
        .Param("currentHookModel", &GetChoppingVictimFromPoint::currentHookModel, transform)
        .Param("victimHookPt", &GetChoppingVictimFromPoint::victimHookPt, transform)
        .Param("victimDismemberPt", &GetChoppingVictimFromPoint::victimDismemberPt, transform);
    nh::TaskRegistry::Condition<GetFreeHookPoint>("GetFreeHookPoint")
        .Param("ChoosenVictim", &GetFreeHookPoint::ChoosenVictim)
        .Param("HookPoints", &GetFreeHookPoint::HookPoints, hooks)
        .Param("currentHookPoint", &GetFreeHookPoint::currentHookPoint, transform)
        .Param("currentHookModel", &GetFreeHookPoint::currentHookModel, transform)
        .Param("victimHookPt", &GetFreeHookPoint::victimHookPt, transform)
        .Param("victimDismemberPt", &GetFreeHookPoint::victimDismemberPt, transform);
    nh::TaskRegistry::Action<HangVictimOnHook>("HangVictimOnHook")
        .Param("ChoosenVictim", &HangVictimOnHook::ChoosenVictim)
        .Param("currentHookPoint", &HangVictimOnHook::currentHookPoint, transform);
    nh::TaskRegistry::Action<VictimMakePanic>("VictimMakePanic")
        .Param("ChoosenVictim", &VictimMakePanic::ChoosenVictim);
    nh::TaskRegistry::Action<MultipleVictimsMakePanic>("MultipleVictimsMakePanic")
        .Param("AllVictims", &MultipleVictimsMakePanic::AllVictims, objects);
    nh::TaskRegistry::Action<GetVictimBody>("GetVictimBody")
        .Param("ChoosenVictim", &GetVictimBody::ChoosenVictim)
        .Param("VictimBody", &GetVictimBody::VictimBody, transform);
    nh::TaskRegistry::Action<LoadVictimData>("LoadVictimData")
        .Param("ChoosenVictim", &LoadVictimData::ChoosenVictim)
        .Param("VictimBody", &LoadVictimData::VictimBody, transform)
        .Param("CarriedVictim", &LoadVictimData::CarriedVictim)
        .Param("CarriedVictimBody", &LoadVictimData::CarriedVictimBody, transform)
        .Param("DroppedVictims", &LoadVictimData::DroppedVictims, objects);
    nh::TaskRegistry::Condition<CheckCages>("CheckCages")
        .Param("cages", &CheckCages::cages, cages)
        .Param("GotVictim", &CheckCages::GotVictim)
        .Param("ChoosenCage", &CheckCages::ChoosenCage, cage);
    nh::TaskRegistry::Condition<CheckSpecificCage>("CheckSpecificCage")
        .Param("ChoosenCage", &CheckSpecificCage::ChoosenCage, cage);
    nh::TaskRegistry::Action<GetUnflippedBeds>("GetUnflippedBeds")
        .Param("houseBeds", &GetUnflippedBeds::houseBeds, objects)
        .Param("unflippedBeds", &GetUnflippedBeds::unflippedBeds, transforms)
        .Param("unflippedBedsKillerPts", &GetUnflippedBeds::unflippedBedsKillerPts, transforms);
    nh::TaskRegistry::Action<FlipBed>("FlipBed")
        .Param("BedToFlip", &FlipBed::BedToFlip, transform)
        .Param("Delay", &FlipBed::Delay)
        .Param("Duration", &FlipBed::Duration);
    nh::TaskRegistry::Action<EjectPlayerIfUnderThisBed>("EjectPlayerIfUnderThisBed")
        .Param("BedToFlip", &EjectPlayerIfUnderThisBed::BedToFlip, transform)
        .Param("player", &EjectPlayerIfUnderThisBed::player, transform);
    nh::TaskRegistry::Condition<CheckFlippedBeds>("CheckFlippedBeds")
        .Param("unflippedBeds", &CheckFlippedBeds::unflippedBeds, transforms)
        .Param("count", &CheckFlippedBeds::count);
    nh::TaskRegistry::Condition<CheckCurrentFlippedBeds>("CheckCurrentFlippedBeds")
        .Param("unflippedBeds", &CheckCurrentFlippedBeds::unflippedBeds, transforms)
        .Param("current", &CheckCurrentFlippedBeds::current);
    nh::TaskRegistry::Condition<CheckForNearbyBearTraps>("CheckForNearbyBearTraps")
        .Param("bearTrapLayers", &CheckForNearbyBearTraps::bearTrapLayers);
    nh::TaskRegistry::Action<BearTrapsSpawnedCheck>("BearTrapsSpawnedCheck")
        .Param("SpawnedBearTraps", &BearTrapsSpawnedCheck::SpawnedBearTraps);
    nh::TaskRegistry::Action<TrappedPositionStore>("TrappedPositionStore")
        .Param("target", &TrappedPositionStore::target, transform)
        .Param("trapTransform", &TrappedPositionStore::trapTransform, transform);
    nh::TaskRegistry::Action<KillerScreamChange>("KillerScreamChange")
        .Param("scream", &KillerScreamChange::scream, {VarKind::Component, VarKind::None, "AudioSourceRandom"})
        .Param("lowPitch", &KillerScreamChange::lowPitch)
        .Param("highPitch", &KillerScreamChange::highPitch)
        .Param("pauseRange", &KillerScreamChange::pauseRange);
    nh::TaskRegistry::Condition<BabyGunDelay>("BabyGunDelay")
        .Param("playerHasGun", &BabyGunDelay::playerHasGun)
        .Param("delay", &BabyGunDelay::delay);
    nh::TaskRegistry::Action<DisableMeterAndFlashlight>("DisableMeterAndFlashlight")
        .Param("flashlight", &DisableMeterAndFlashlight::flashlight, {VarKind::Component, VarKind::None, "Flashlight"})
        .Param("metersStealth", &DisableMeterAndFlashlight::metersStealth,
               {VarKind::Component, VarKind::None, "MetersStealth"});
}

} // namespace GraphTasks
