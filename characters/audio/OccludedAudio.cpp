/*
 * Sets the volume and low-pass cut-off of listed sources from one distance to the player, choosing
 * between the walked and the straight figure. Start launches a routine that casts a line to the
 * main camera and keeps the answer in playerVisible; UpdateAudio reads that flag, the ignore
 * switches and the distance record whenever it is called. The two run apart, so a change in
 * visibility is heard only at the next UpdateAudio. The graph task at the end changes an entry's
 * loudness through the same lookup by source.
 */
#include "characters/audio/OccludedAudio.h"

#include "characters/DistancePlayerMine.h"
#include "core/tables/LayerNames.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

namespace NavDist {

using AudioToOcclude = OccludedAudio::AudioToOcclude;

NH_REGISTER(AudioToOcclude, "OccludedAudio.AudioToOcclude")
    .Field("AudioSourceMine", &AudioToOcclude::AudioSourceMine)
    .Field("DistanceNavMax", &AudioToOcclude::DistanceNavMax)
    .Field("VolumeMax", &AudioToOcclude::VolumeMax)
    .Field("VolumeCurve", &AudioToOcclude::VolumeCurve)
    .Field("LowPassCutoffCurve", &AudioToOcclude::LowPassCutoffCurve)
    .Field("IgnoreNavMesh", &AudioToOcclude::IgnoreNavMesh)
    .Field("Vibration", &AudioToOcclude::Vibration);

NH_REGISTER(OccludedAudio, "OccludedAudio")
    .Field("ignoreNavMesh", &OccludedAudio::ignoreNavMesh)
    .Field("DistanceToPlayerMine", &OccludedAudio::DistanceToPlayerMine)
    .Field("AudioToOccludeMine", &OccludedAudio::AudioToOccludeMine)
    .Field("rumble", &OccludedAudio::rumble)
    .Op("UpdateAudio", &OccludedAudio::UpdateAudio)
    .Op("SetIgnoreNavMesh", &OccludedAudio::SetIgnoreNavMesh)
    .Op("IgnoreNavMesh", &OccludedAudio::IgnoreNavMesh)
    .Op("DontIgnoreNavMesh", &OccludedAudio::DontIgnoreNavMesh);

uint32_t OccludedAudio::VisibilityMask() {
    // Ground and Player alone let the line through walls and doors, so the player would count as seen
    // from the next room and the straight distance would undo the occlusion.
    return nh::LayerMask::GetMask({LayerNames::Ground, LayerNames::Player, LayerNames::Wall, LayerNames::Door,
                                   LayerNames::Ceiling, LayerNames::BlockSightCollider});
}

void OccludedAudio::Start() {
    // A record assigned beforehand wins; the lookup on the own object only fills an empty
    // reference.
    if (!DistanceToPlayerMine) DistanceToPlayerMine = gameObject().GetComponent<DistancePlayerMine>();
    for (AudioToOcclude& entry : AudioToOccludeMine) {
        const nh::AudioSource* source = entry.AudioSourceMine.Get();
        // Entries without a source or a filter end up with null here, and UpdateAudio then leaves
        // the cut-off alone.
        entry.LowPassFilter = source ? source->gameObject().GetComponent<nh::AudioLowPassFilter>() : nullptr;
    }
    visibility_ = nh::Scheduler::RunLinked(Visibility(nh::Ref<OccludedAudio>(this)), gameObject());
}

nh::Routine OccludedAudio::Visibility(nh::Ref<OccludedAudio> self) {
    if (OccludedAudio* audio = self.Get()) audio->layerMask = VisibilityMask();
    // The reference is resolved again after each wait, so the loop ends once the component is gone
    // instead of using a stale pointer.
    while (OccludedAudio* audio = self.Get()) {
        audio->TestVisibility();
        co_await nh::WaitSeconds(VisibilitySeconds);
    }
}

void OccludedAudio::TestVisibility() {
    const nh::Camera* camera = nh::Camera::main();
    // Without an active camera there is nothing to aim at, so sources fall back to the walking
    // distance unless an ignore switch is set.
    if (!camera || !camera->isActiveAndEnabled()) {
        playerVisible = false;
        return;
    }
    const nh::Vector3 from = transform().position() + nh::Vector3{0, CastHeight, 0};
    nh::RaycastHit hit;
    // The line must hit something tagged Player. A line that reaches the camera without hitting
    // anything counts as not visible.
    playerVisible = nh::Physics::Linecast(from, camera->transform().position(), hit, layerMask) && hit.gameObject() &&
                    hit.gameObject()->CompareTag("Player");
}

void OccludedAudio::UpdateAudio() {
    const DistancePlayerMine* record = DistanceToPlayerMine.Get();
    if (!record) return;
    for (AudioToOcclude& entry : AudioToOccludeMine) {
        nh::AudioSource* source = entry.AudioSourceMine.Get();
        if (!source) continue;
        // One switch is enough: the entry's own, the component's, or a player in view.
        const bool straight = entry.IgnoreNavMesh || ignoreNavMesh || playerVisible;
        const float d = straight ? record->DistanceVector3 : record->DistanceNavMesh;
        if (d > 0 && d < entry.DistanceNavMax) {
            // At 2 m with a DistanceNavMax of 8, t is 0.25. The test above keeps t between 0 and 1
            // and rules out a zero divisor.
            const float t = d / entry.DistanceNavMax;
            source->SetVolume(entry.VolumeCurve.Evaluate(t) * entry.VolumeMax);
            // The curve gives kilohertz and the filter takes hertz: a value of 0.5 becomes 500.
            if (nh::AudioLowPassFilter* filter = entry.LowPassFilter.Get())
                filter->SetCutoffFrequency(entry.LowPassCutoffCurve.Evaluate(t) * 1000.0f);
        } else {
            source->SetVolume(0);
        }
    }
}

AudioToOcclude* OccludedAudio::Find(const nh::AudioSource* audio, const char* operation) {
    // The null test matters because an entry with an empty source would otherwise match a null
    // argument.
    for (AudioToOcclude& entry : AudioToOccludeMine)
        if (audio && entry.AudioSourceMine.Get() == audio) return &entry;
    nh::Log::Warning("OccludedAudio.", operation, " on ", gameObject().name(), ": ",
                     audio ? audio->gameObject().name() : std::string("no source"), " is not listed; ignored");
    return nullptr;
}

void OccludedAudio::IgnoreNavMesh(nh::AudioSource* audio) {
    if (AudioToOcclude* entry = Find(audio, "IgnoreNavMesh")) entry->IgnoreNavMesh = true;
}

// Clears the switch on every entry, but the component-wide ignoreNavMesh stays as it was.
void OccludedAudio::DontIgnoreNavMesh() {
    for (AudioToOcclude& entry : AudioToOccludeMine) entry.IgnoreNavMesh = false;
}

bool OccludedAudio::SetMaxVolume(const nh::AudioSource* audio, float volumeMax) {
    AudioToOcclude* entry = Find(audio, "SetMaxVolume");
    // Only stored here; the source's volume follows at the next UpdateAudio.
    if (entry) entry->VolumeMax = volumeMax;
    return entry != nullptr;
}

} // namespace NavDist

namespace GraphTasks {

void OccludedAudioSetMaxVolume::OnExecute() {
    // The returned flag is dropped, so the task succeeds for an unlisted source too and the
    // warning is the only trace.
    agent()->SetMaxVolume(AudioSource.value().Get(), VolumeMax.value());
    EndAction(true);
}

NH_REGISTER_TASKS(OccludedAudio) {
    nh::TaskRegistry::Action<OccludedAudioSetMaxVolume>("OccludedAudioSetMaxVolume")
        .Param("AudioSource", &OccludedAudioSetMaxVolume::AudioSource,
               nh::VarType{nh::VarKind::Component, nh::VarKind::None, "AudioSource"})
        .Param("VolumeMax", &OccludedAudioSetMaxVolume::VolumeMax);
}

} // namespace GraphTasks
