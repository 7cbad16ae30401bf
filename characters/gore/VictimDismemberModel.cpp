/*
 * Treats a victim's body as a list of separate part objects and takes it apart by deactivating
 * them. `parts` holds the limb segments one limb after another, with the head and the last part at
 * indices of their own. ChopPart hides the next segment of a limb or one of those two, while
 * ChopLimb places the blood for the limb in currentLimb. Which parts are shown can be read out as
 * flags and applied again later.
 */
#include "characters/gore/VictimDismemberModel.h"

#include "core/audio/AudioSourceRandom.h"
#include "core/modes/CensoredManager.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

NH_REGISTER(VictimDismemberModel, "VictimDismemberModel")
    .Field("rig", &VictimDismemberModel::rig)
    .Field("ani", &VictimDismemberModel::ani)
    .Field("ScreamAudio", &VictimDismemberModel::ScreamAudio)
    .Field("sightDetectables", &VictimDismemberModel::sightDetectables)
    .Field("parts", &VictimDismemberModel::parts)
    .Field("BloodSources", &VictimDismemberModel::BloodSources)
    .Field("FullModelParts", &VictimDismemberModel::FullModelParts)
    .Field("hair", &VictimDismemberModel::hair)
    .Field("GiveItemBone", &VictimDismemberModel::GiveItemBone)
    .Field("hairOptions", &VictimDismemberModel::hairOptions)
    .Field("Penis", &VictimDismemberModel::Penis)
    .Field("BloodChop", &VictimDismemberModel::BloodChop)
    .Field("TopCensor", &VictimDismemberModel::TopCensor)
    .Field("BottomCensor", &VictimDismemberModel::BottomCensor)
    .Field("arm1Count", &VictimDismemberModel::arm1Count)
    .Field("arm2Count", &VictimDismemberModel::arm2Count)
    .Field("leg1Count", &VictimDismemberModel::leg1Count)
    .Field("leg2Count", &VictimDismemberModel::leg2Count)
    .Field("killerFSM", &VictimDismemberModel::killerFSM)
    .Field("currentLimb", &VictimDismemberModel::currentLimb)
    .Op("SetHair", &VictimDismemberModel::SetHair)
    .Op("SetupModel", &VictimDismemberModel::SetupModel)
    .Op("ChopPart", &VictimDismemberModel::ChopPart)
    .Op("SetChopLimb", &VictimDismemberModel::SetChopLimb)
    .Op("ChopLimb", &VictimDismemberModel::ChopLimb)
    .Op("PlayAudioRandom", &VictimDismemberModel::PlayAudioRandom)
    .Op("StopAudio", &VictimDismemberModel::StopAudio)
    .Op("ResetChoppedParts", &VictimDismemberModel::ResetChoppedParts);

// A killer graph assigned beforehand is kept; the search by tag only fills an empty reference. If
// none is found, chopping still works and just notifies nobody.
void VictimDismemberModel::Start() {
    if (!killerFSM.Get())
        if (nh::GameObject* killer = nh::GameObject::FindWithTag("Enemy"))
            killerFSM = killer->GetComponent<nh::GraphOwner>();
    if (nh::GameObject* top = TopCensor.Get()) top->SetActive(false);
    if (nh::GameObject* bottom = BottomCensor.Get()) bottom->SetActive(false);
}

void VictimDismemberModel::ApplyFullMaterial(const std::shared_ptr<nh::Material>& material) {
    for (const nh::Ref<nh::Renderer>& renderer : FullModelParts)
        if (nh::Renderer* r = renderer.Get()) r->SetSharedMaterial(material);
}

// An index out of range or an empty option changes nothing. The chosen object is remembered in
// `hair` so that ChopPart can hide it together with the head.
void VictimDismemberModel::SetHair(int index) {
    if (index < 0 || index >= static_cast<int>(hairOptions.size())) return;
    nh::GameObject* chosen = hairOptions[static_cast<size_t>(index)].Get();
    if (!chosen) return;
    chosen->SetActive(true);
    hair = chosen;
}

// Moves the rig out to stand beside this object, under the same parent.
void VictimDismemberModel::SetupModel() {
    nh::Transform* skeleton = rig.Get();
    if (skeleton) skeleton->SetParent(transform().parent());
}

// The bounds check lets ChopPart pass its counters and fixed indices straight in: a model with a
// shorter `parts` list simply has nothing to hide there.
void VictimDismemberModel::Hide(int index) {
    if (index < 0 || index >= static_cast<int>(parts.size())) return;
    if (nh::GameObject* part = parts[static_cast<size_t>(index)].Get()) part->SetActive(false);
}

void VictimDismemberModel::ChopPart(int partIndex) {
    int* counters[] = {&arm1Count, &arm2Count, &leg1Count, &leg2Count};
    if (partIndex >= 0 && partIndex < 4) {
        int& counter = *counters[partIndex];
        // A limb with its three segments gone has nothing left to lose.
        const int last = partIndex * SegmentsPerLimb + SegmentsPerLimb - 1;
        // The counter is an index into `parts`, not a number of losses. For limb 2 with three
        // segments `last` is 2 * 3 + 3 - 1 = 8: a counter at 7 hides part 7, the next call hides
        // part 8, and at 9 the limb is used up.
        if (counter <= last) {
            Hide(counter);
            ++counter;
        }
    } else if (partIndex == 4) {
        Hide(HeadPart);
        if (nh::GameObject* shown = hair.Get()) shown->SetActive(false);
    } else if (partIndex == 5) {
        Hide(LastPart);
    } else {
        nh::Log::Warning("partIndex is wrong");
    }
    // Sent on each call, even when the limb had no segment left to hide.
    if (nh::GraphOwner* killer = killerFSM.Get()) killer->SendEvent("HoldPart");
}

// Hides no segment. It needs currentLimb to be chosen beforehand, and a limb without a blood
// source is left without any effect.
void VictimDismemberModel::ChopLimb() {
    if (currentLimb < 0 || currentLimb >= static_cast<int>(BloodSources.size())) return;
    nh::Transform* source = BloodSources[static_cast<size_t>(currentLimb)].Get();
    if (!source) return;
    // In censored mode the source's first child is switched on as well; a source without children
    // skips this.
    if (CensoredManager::globalIsCensored && source->childCount() > 0)
        source->GetChild(0)->gameObject().SetActive(true);
    if (nh::ParticleSystem* blood = BloodChop.Get()) {
        // One particle system serves all limbs, so it is moved to the wound each time. The world
        // position is set after the new parent, so the change of parent cannot displace it.
        blood->transform().SetParent(source->parent());
        blood->transform().SetPosition(source->position());
        blood->Play();
    }
}

void VictimDismemberModel::PlayAudioRandom() {
    if (AudioSourceRandom* scream = ScreamAudio.Get()) scream->PlayRandom();
}

void VictimDismemberModel::StopAudio() {
    if (AudioSourceRandom* scream = ScreamAudio.Get()) scream->Stop();
}

// In these lists true means the part is shown, so an untouched body is all true.
std::vector<bool> VictimDismemberModel::DefaultChoppedParts() const { return std::vector<bool>(parts.size(), true); }

std::vector<bool> VictimDismemberModel::SaveChoppedParts() const {
    std::vector<bool> shown;
    shown.reserve(parts.size());
    // activeSelf looks at the part's own flag, so a body hidden through a parent object does not
    // count as chopped. A part whose object is gone is saved as false.
    for (const nh::Ref<nh::GameObject>& part : parts) shown.push_back(part.Get() && part.Get()->activeSelf());
    return shown;
}

void VictimDismemberModel::LoadChopppedParts(const std::vector<bool>& shown) {
    // Stops at the shorter of the two lists, so flags saved for a different number of parts can be
    // applied: extra flags are ignored and extra parts keep their state.
    for (size_t i = 0; i < shown.size() && i < parts.size(); ++i) {
        if (nh::GameObject* part = parts[i].Get()) part->SetActive(shown[i]);
        // A single hidden part is enough to mark the body as chopped; a list that is all true
        // leaves the mark as it was.
        if (!shown[i]) isChopped = true;
    }
}

// Chopping only deactivates parts, so switching them on again is enough to show them.
void VictimDismemberModel::ResetChoppedParts() {
    for (const nh::Ref<nh::GameObject>& part : parts)
        if (nh::GameObject* p = part.Get()) p->SetActive(true);
}
