/*
 * Keeps the audio mixer's snapshot in step with the picture filters. Start routes the default
 * output and applies the first snapshot without a blend. Update then compares the filters with the
 * state last applied and calls ChangeSnapshot when they differ, which blends to the other
 * snapshot. OnDestroy takes back the routing if it is still this mixer's.
 */
#include "flow/audio/SnapshotReferences.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/CameraFilter.h"

NH_REGISTER(SnapshotReferences, "SnapshotReferences")
    .Field("audioMixer", &SnapshotReferences::audioMixer)
    .Field("Normal", &SnapshotReferences::Normal)
    .Field("VHS", &SnapshotReferences::VHS)
    .Field("DistortedVideos", &SnapshotReferences::DistortedVideos)
    .Op("ChangeSnapshot", &SnapshotReferences::ChangeSnapshot);

void SnapshotReferences::Awake() { instance = this; }

void SnapshotReferences::Start() {
    // A scene that routes its sounds elsewhere (an AudioMixerOutput) keeps its routing.
    nh::AudioSystem& audio = nh::AudioSystem::Of(world());
    if (audioMixer && !audio.defaultOutput()) audio.SetDefaultOutput(&audioMixer->master());
    // The mix the house starts in, at once.
    if (nh::AudioMixerSnapshot* snapshot = GetCurrentSnapshot()) snapshot->TransitionTo(0);
    // Update does nothing until this is set, so it cannot start a blend before the first mix has
    // been chosen.
    applied_ = true;
    appliedDistorted_ = Distorted();
}

// Comparing with the applied state starts one blend per switch; calling ChangeSnapshot
// unconditionally would start the transition again every frame.
void SnapshotReferences::Update() {
    if (applied_ && Distorted() != appliedDistorted_) ChangeSnapshot();
}

void SnapshotReferences::OnDestroy() {
    // A later instance may have taken the static reference in its Awake, and that one must stay
    // registered.
    if (instance.Get() == this) instance = nullptr;
    if (!audioMixer || !nh::World::CurrentOrNull()) return;
    nh::AudioSystem& audio = nh::AudioSystem::Of(world());
    // An output that someone else has set since Start is left alone.
    if (audio.defaultOutput() == &audioMixer->master()) audio.SetDefaultOutput(nullptr);
}

bool SnapshotReferences::Distorted() const {
    for (const auto& filter : DistortedVideos)
        if (const nh::CameraFilter* f = filter.Get(); f && f->enabled() && f->gameObject().activeInHierarchy())
            return true;
    return false;
}

// Also records the choice in CurrentSnapshot, even without a mixer. The recorded label is fixed,
// while the lookup uses the configurable name: with VHS set to "Tape", the label is "VHS" and the
// mixer is asked for "Tape".
nh::AudioMixerSnapshot* SnapshotReferences::GetCurrentSnapshot() {
    const bool distorted = Distorted();
    CurrentSnapshot = distorted ? "VHS" : "Normal";
    if (!audioMixer) return nullptr;
    return audioMixer->FindSnapshot(distorted ? VHS : Normal);
}

void SnapshotReferences::ChangeSnapshot() {
    nh::Log::Info("Current snapshot: ", CurrentSnapshot);
    nh::AudioMixerSnapshot* snapshot = GetCurrentSnapshot();
    // Compares with the fixed label that GetCurrentSnapshot has just written, not with the VHS
    // field, which may hold another name.
    appliedDistorted_ = CurrentSnapshot == "VHS";
    applied_ = true;
    if (snapshot) snapshot->TransitionTo(TransitionSeconds);
}

NH_STATIC_RESET(SnapshotReferences, Session, SnapshotReferences::CurrentSnapshot.clear();
                SnapshotReferences::instance = nullptr);
