/*
 * Builds the scene's captives, keeps the lists that track what has become of them, and carries
 * their state to and from the save file. Start and LoadVictims both go through GenerateVictims,
 * and a flag lets only the first finished run create anything. After that, messages move captives
 * between the active and dead lists, while saving and loading walk spawnedVictims. Save keys are
 * built from each captive's object name, so a captive must carry the same, unique name when it is
 * saved and when it is loaded.
 */
#include "characters/victims/VictimCreator.h"

#include <algorithm>

#include "characters/SightDetectable.h"
#include "characters/followers/FollowerSystem.h"
#include "characters/victims/Cage.h"
#include "characters/victims/HealthVictim.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimHook.h"
#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Quaternion.h"
#include "engine/base/StaticResets.h"
#include "engine/data/Instantiate.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

NH_STATIC_RESTORE(VictimCreator, Game, VictimCreator::Instance);

NH_REGISTER(VictimSpawner, "VictimSpawner")
    .Field("cage", &VictimSpawner::cage)
    .Field("data", &VictimSpawner::data)
    .Field("CustomVictimTemplate", &VictimSpawner::CustomVictimTemplate);

// The active, dead and saved lists, the cages and generatedVictims are not registered as fields;
// they are filled while the game runs.
NH_REGISTER(VictimCreator, "VictimCreator")
    .Field("victimTemplate", &VictimCreator::victimTemplate)
    .Field("victimsToCreate", &VictimCreator::victimsToCreate)
    .Field("spawnedVictims", &VictimCreator::spawnedVictims)
    .Field("hookPt", &VictimCreator::hookPt)
    .Field("followerSystem", &VictimCreator::followerSystem)
    .Field("EditorVictim_StartingState", &VictimCreator::EditorVictim_StartingState)
    .Field("EditorVictim", &VictimCreator::EditorVictim)
    .Op("GenerateVictims", &VictimCreator::GenerateVictims)
    .Op("GenerateEditorVictim", &VictimCreator::GenerateEditorVictim)
    .Op("SaveVictims", &VictimCreator::SaveVictims)
    .Op("LoadVictims", &VictimCreator::LoadVictims);

namespace {

// Compares by identity, not by name. A null captive is never contained, even if the list still
// holds references whose captive is gone.
bool Contains(const std::vector<nh::Ref<VictimBindData>>& list, const VictimBindData* victim) {
    return victim &&
           std::any_of(list.begin(), list.end(), [&](const nh::Ref<VictimBindData>& v) { return v.Get() == victim; });
}

// A hook on the parent wins over one on the point itself; only these two levels are searched.
VictimHook* HookOn(nh::Transform* point) {
    if (!point) return nullptr;
    VictimHook* hook = point->GetComponent<VictimHook>();
    if (nh::Transform* parent = point->parent())
        if (VictimHook* parentHook = parent->GetComponent<VictimHook>()) hook = parentHook;
    return hook;
}

} // namespace

void VictimCreator::Awake() {
    // The first creator to wake keeps Instance, and a later one does not replace it.
    if (!Instance) Instance = this;
    // Subscribing here rather than in Start means that messages sent while GenerateVictims runs
    // are already heard.
    becomeActive_ = Message::VictimBecomeActive.Subscribe(this, &VictimCreator::AddActiveVictim);
    deactivate_ = Message::VictimDeactivate.Subscribe(this, &VictimCreator::RemoveActiveVictim);
}

void VictimCreator::Start() { GenerateVictims(); }

void VictimCreator::OnDestroy() {
    becomeActive_ = {};
    deactivate_ = {};
    // Only the creator that holds Instance clears it, so destroying another one leaves the
    // registered one in place.
    if (Instance.Get() == this) Instance = {};
}

// The hook point is assigned before CreateVictim, so it is already there while the captive is
// being built.
void VictimCreator::PrepareVictim(VictimBindData& victim, const VictimData& data) {
    victim.HookPt = hookPt;
    victim.CreateVictim(data);
}

// Entries whose captive is gone are skipped, so the result can be shorter than the list and its
// indexes need not match.
std::vector<ActiveVictimList::Victim> VictimCreator::Describe(const std::vector<nh::Ref<VictimBindData>>& victims) {
    std::vector<Victim> out;
    out.reserve(victims.size());
    for (const nh::Ref<VictimBindData>& ref : victims) {
        VictimBindData* victim = ref.Get();
        if (!victim) continue;
        nh::Transform* body = victim->victimTransform.Get();
        const HealthVictim* health = victim->healthVictim.Get();
        // Without a body transform the captive's own transform stands in, so the position is
        // usable for every captive listed.
        out.push_back(
            {body ? body : &victim->transform(), victim->sightDetectable.Get(), health ? health->HealthMeter() : 0.0f});
    }
    return out;
}

// Works in two passes: captives already in spawnedVictims are prepared from their own data, then
// one is created for each usable spawner. A faulty spawner entry is logged and skipped without
// stopping the rest.
void VictimCreator::GenerateVictims() {
    // Makes repeated calls harmless, which lets LoadVictims call this without knowing whether
    // Start has run.
    if (generatedVictims) return;
    // Loops over a copy, so an entry added to spawnedVictims while a captive starts up cannot
    // invalidate the iteration.
    for (const nh::Ref<VictimBindData>& placed : std::vector<nh::Ref<VictimBindData>>(spawnedVictims)) {
        VictimBindData* victim = placed.Get();
        if (!victim) continue;
        PrepareVictim(*victim, victim->victimData);
        victim->StartVictimBehavior();
        // Sent only after the behavior has been started, so there is a running machine to receive
        // the change.
        victim->TryToChangeState(victim->DefaultState);
    }
    for (size_t i = 0; i < victimsToCreate.size(); ++i) {
        const VictimSpawner& spawner = victimsToCreate[i];
        // Tested before the cage, so a disabled entry with no cage is passed over without an
        // error.
        if (!spawner.data.isEnabled) continue;
        Cage* cage = spawner.cage.Get();
        nh::Transform* spot = cage ? cage->spawnLocation.Get() : nullptr;
        if (!spot) {
            nh::Log::Error(nh::Str("VictimCreator '", gameObject().name(), "': key \"victimsToCreate[", i,
                                   "]\": ", cage ? "the cage has no spawnLocation" : "no cage"));
            continue;
        }
        const std::string& templateName =
            spawner.CustomVictimTemplate.empty() ? victimTemplate : spawner.CustomVictimTemplate;
        nh::GameObject* object = nh::InstantiateTemplate(templateName, spot);
        VictimBindData* victim = object ? object->GetComponent<VictimBindData>() : nullptr;
        if (!victim) {
            nh::Log::Error(nh::Str("VictimCreator '", gameObject().name(), "': key \"victimsToCreate[", i,
                                   "]\": template '", templateName, "' is not a captive"));
            // Removes the instance that was just made, otherwise an object that is no captive
            // would stay at the spawn spot.
            if (object) world().Destroy(*object);
            continue;
        }
        // The local pose is cleared while the spawn spot is still the parent, which puts the
        // captive exactly on the spot. Clearing it after the move below would put it on the
        // creator instead.
        object->transform().SetLocalPosition({});
        object->transform().SetLocalScale({1, 1, 1});
        object->transform().SetLocalRotation(nh::Quaternion::identity());
        object->SetName("Victim_" + spawner.data.victimName);
        victim->originalCage = cage;
        object->transform().SetParent(&transform(), true);
        PrepareVictim(*victim, spawner.data);
        // Captive and cage now point at each other. LoadVictims follows originalCage back to empty
        // the cage of a captive that had left it.
        cage->victim = victim;
        cages.emplace_back(cage);
        victim->StartVictimBehavior();
        spawnedVictims.emplace_back(victim);
    }
    generatedVictims = true;
}

// Adds one more captive on each call, whatever generatedVictims says. It gets no cage or hook
// point here and its behavior is not started. If this runs before GenerateVictims, the first pass
// there picks the captive up, starts it and sends it to the DefaultState set below.
void VictimCreator::GenerateEditorVictim() {
    nh::GameObject* object = nh::InstantiateTemplate(victimTemplate, &transform());
    VictimBindData* victim = object ? object->GetComponent<VictimBindData>() : nullptr;
    if (!victim) {
        nh::Log::Error(nh::Str("VictimCreator '", gameObject().name(), "': key \"victimTemplate\": '", victimTemplate,
                               "' is not a captive"));
        return;
    }
    object->transform().SetLocalPosition({});
    object->transform().SetLocalScale({1, 1, 1});
    object->transform().SetLocalRotation(nh::Quaternion::identity());
    object->SetName("Victim_" + EditorVictim.victimName);
    victim->CreateVictim(EditorVictim);
    if (nh::NavMeshAgent* agent = victim->navMeshAgent.Get()) agent->SetEnabled(true);
    victim->DefaultState = EditorVictim_StartingState;
    spawnedVictims.emplace_back(victim);
}

bool VictimCreator::HasSavedVictim(const VictimBindData* victim) const { return Contains(savedVictims, victim); }

bool VictimCreator::HasActiveVictim(const VictimBindData* victim) const { return Contains(activeVictims, victim); }

// Null and repeated captives are ignored. The active list is not touched by this.
void VictimCreator::AddSavedVictim(VictimBindData* victim) {
    if (victim && !HasSavedVictim(victim)) savedVictims.emplace_back(victim);
}

void VictimCreator::AddActiveVictim(VictimBindData* victim) {
    // Once only: a captive listed twice would stay "active" after its one removal.
    if (victim && !HasActiveVictim(victim)) activeVictims.emplace_back(victim);
}

void VictimCreator::RemoveActiveVictim(VictimBindData* victim) {
    if (!victim) return;
    deadVictims.emplace_back(victim);
    // Also sweeps out references whose captive no longer exists.
    std::erase_if(activeVictims, [&](const nh::Ref<VictimBindData>& v) { return v.Get() == victim || !v; });
}

// Writes one set of keys per living entry into the cached file. The suffixes must stay the same as
// those LoadVictims reads.
void VictimCreator::SaveVictims() {
    nh::KeyValueFile& file = SaveFile::GetCache();
    for (const nh::Ref<VictimBindData>& entry : spawnedVictims) {
        VictimBindData* victim = entry.Get();
        if (!victim) continue;
        const VictimStates state = victim->GetCurrentState();
        nh::Log::Info(nh::Str("@@@ Save Victim: ", victim->victimData.victimName, " ", ToString(state)));
        // For victimName "Mia" the object is "Victim_Mia" and its position goes under
        // "Victim_Mia_position".
        const std::string k = victim->gameObject().name();
        file.Save(k + "_position", victim->transform().position());
        file.Save(k + "_currentState", state);
        file.Save(k + "_choppedParts", victim->ChoppedParts());
        const nh::Transform* marker = victim->SavedPtTravel.Get();
        // Without a marker a zero vector is stored, the same value loading falls back to when the
        // key is missing.
        file.Save(k + "_SavedPt", marker ? marker->position() : nh::Vector3{});
        file.Save(k + "_currentDialogueState", victim->DialogueState);
        file.Save(k + "_hookPt", victim->HookPt);
    }
}

// Lays the saved values over captives that already exist, so creation has to come first. For each
// one the hook point and body parts are restored before the state, and position, lists and cage
// are settled after it.
void VictimCreator::LoadVictims() {
    GenerateVictims();
    const nh::KeyValueFile& file = SaveFile::GetCache();
    for (const nh::Ref<VictimBindData>& entry : spawnedVictims) {
        VictimBindData* victim = entry.Get();
        if (!victim) continue;
        const std::string k = victim->gameObject().name();
        const VictimStates state = file.Load(k + "_currentState", victim->DefaultState);
        // Must precede TryToChangeState, because VictimSetHookPt reads HookPt from the captive
        // when the graph runs it. Without a saved key the creator's own point is used.
        victim->HookPt = file.Load(k + "_hookPt", hookPt);
        // With no saved key the fallback is a list of true, one for each current part, so its
        // length fits this captive.
        const bool chopped = victim->LoadChoppedParts(
            file.Load(k + "_choppedParts", std::vector<bool>(victim->ChoppedParts().size(), true)));
        // The two saved values contradict each other here. The state is believed and the parts are
        // put back.
        if (chopped && state == victim->DefaultState) {
            nh::Log::Warning("*** Something went wrong with Victim state. They are chopped, but are in default state");
            victim->ResetChoppedParts();
        }
        victim->TryToChangeState(state);
        nh::Transform* hook = victim->HookPt.Get();
        // Only a hook point at the root of the hierarchy is reset; one with a parent is left as it
        // is.
        if (hook && !hook->parent()) {
            nh::Log::Info(nh::Str("@@@ Reset Hook: ", k, " ", hook->gameObject().name()));
            if (VictimHook* reset = hook->GetComponent<VictimHook>()) reset->ResetHook();
        }
        // Done before the caged captives are sorted out below, so their markers are restored too.
        if (nh::Transform* marker = victim->SavedPtTravel.Get())
            marker->SetPosition(file.Load(k + "_SavedPt", nh::Vector3{}));
        // A caged captive keeps the position, agent and cage link that creation gave it, so the
        // rest of the loop is skipped.
        if (state == VictimStates::InCage) {
            victim->DialogueState = file.Load(k + "_currentDialogueState", VictimDialogueStates::InCage);
            continue;
        }
        if (!victim->victimData.isCrippled) victim->PlayModelState("Grounded");
        nh::NavMeshAgent* agent = victim->navMeshAgent.Get();
        // The agent is off while the transform is moved directly, so it cannot steer against the
        // jump, and it resumes from the new place.
        if (agent) agent->SetEnabled(false);
        victim->transform().SetPosition(file.Load(k + "_position", victim->transform().position()));
        if (agent) agent->SetEnabled(true);
        switch (state) {
        // These states need no walking, so the agent that was just switched on goes off again.
        case VictimStates::Dead:
        case VictimStates::Gone:
        case VictimStates::Hang:
        case VictimStates::Sacrificed:
            if (agent) agent->SetEnabled(false);
            if (state == VictimStates::Hang)
                if (VictimHook* found = HookOn(hook)) {
                    // Restores both sides of the hanging: the hook knows its captive, and the
                    // captive sits at zero offset under victimHookPt, which replaces the loaded
                    // position. If the hook has no such point, the loaded position stays.
                    found->victim = &victim->gameObject();
                    if (nh::Transform* point = found->victimHookPt.Get()) {
                        victim->transform().SetParent(point, false);
                        victim->transform().SetLocalPosition({});
                    }
                }
            break;
        // A captive that was out of its cage and alive when saved is free again: the killer, the dog and
        // the followers must see it.
        case VictimStates::Follow:
            // The follower list is copied, extended and handed back whole. The IsFollowing test
            // keeps a captive that is already listed from being added twice.
            if (FollowerSystem* followers = followerSystem.Get(); followers && !followers->IsFollowing(victim)) {
                std::vector<nh::Ref<VictimBindData>> list = followers->FollowingVictims();
                list.emplace_back(victim);
                followers->SetFollowingVictims(std::move(list));
            }
            [[fallthrough]];
        case VictimStates::Idle:
        case VictimStates::MovingToPoint:
        case VictimStates::Panic: AddActiveVictim(victim); break;
        case VictimStates::Saved: AddSavedVictim(victim); break;
        default: break;
        }
        // Whoever gets this far was not caged when saved, so the cage must stop naming them as its
        // occupant.
        if (Cage* cage = victim->originalCage.Get()) cage->victim = {};
        victim->DialogueState = file.Load(k + "_currentDialogueState", VictimDialogueStates::InCage);
    }
}
