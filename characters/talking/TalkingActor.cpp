/*
 * Moves a mouth by swapping the mesh's shared material between openMouth and normalMat.
 * StartTalking flaps it at random intervals drawn from `rate`; StartAutoTalking follows an audio
 * source, measuring the loudness around its playback position with LevelAt and opening the mouth
 * at openLevel or above. The two loops have separate handles but write to the same mesh, and
 * stopping either one puts normalMat back.
 */
#include "characters/talking/TalkingActor.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/Resources.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(TalkingActor, "TalkingActor")
    .Field("actorMesh", &TalkingActor::actorMesh)
    .Field("normalMat", &TalkingActor::normalMat)
    .Field("openMouth", &TalkingActor::openMouth)
    .Field("rate", &TalkingActor::rate)
    .Field("openLevel", &TalkingActor::openLevel)
    .Op("StartTalking", &TalkingActor::StartTalking)
    .Op("StopTalking", &TalkingActor::StopTalking)
    .Op("StartAutoTalking", &TalkingActor::StartAutoTalking)
    .Op("StopAutoTalking", &TalkingActor::StopAutoTalking)
    .Op("ForceChangeMaterial", &TalkingActor::ForceChangeMaterialNamed);

void TalkingActor::StartTalking() {
    // Ends a loop already running, so two do not swap the material against each other.
    StopTalking();
    nh::Log::Info("StartTalking");
    talkingRoutine = nh::Scheduler::RunLinked(TalkLoop(), *this);
}

void TalkingActor::StopTalking() {
    if (talkingRoutine) nh::Scheduler::Kill(talkingRoutine);
    talkingRoutine = {};
    ForceChangeMaterial(normalMat);
}

void TalkingActor::StartAutoTalking(nh::AudioSource* source) {
    // The running loop is replaced, not left to swap on; the material stays until the new loop moves it.
    if (autoTalkingRoutine) nh::Scheduler::Kill(autoTalkingRoutine);
    autoTalkingRoutine = {};
    // A null source thus only stops the loop that was running.
    if (!source) return;
    autoTalkingRoutine = nh::Scheduler::RunLinked(AutoTalkLoop(nh::Ref<nh::AudioSource>(source)), *this);
}

void TalkingActor::StopAutoTalking() {
    if (autoTalkingRoutine) nh::Scheduler::Kill(autoTalkingRoutine);
    autoTalkingRoutine = {};
    ForceChangeMaterial(normalMat);
}

void TalkingActor::ForceChangeMaterial(std::shared_ptr<nh::Material> material) {
    // With no mesh or no material the current look stays, so an unset openMouth or normalMat
    // simply shows no change.
    if (nh::Renderer* mesh = actorMesh.Get(); mesh && material) mesh->SetSharedMaterial(std::move(material));
}

void TalkingActor::ForceChangeMaterialNamed(std::string material) {
    ForceChangeMaterial(nh::Resources::Load<nh::Material>(material));
}

bool TalkingActor::isTalking() const {
    return nh::Scheduler::IsRunning(talkingRoutine) || nh::Scheduler::IsRunning(autoTalkingRoutine);
}

bool TalkingActor::mouthOpen() const {
    const nh::Renderer* mesh = actorMesh.Get();
    return mesh && openMouth && !mesh->sharedMaterials().empty() && mesh->sharedMaterials().front() == openMouth;
}

float TalkingActor::LevelAt(const nh::AudioClip& clip, float seconds) {
    const int frequency = clip.frequency();
    const int channels = clip.channels();
    if (frequency <= 0 || channels <= 0 || clip.samples() == 0) return 0.0f;
    // The window is 1/25 s centred on the position: at 44100 Hz and 1 s it is 1764 frames, from
    // 43218 to 44982. At 0 s clamping leaves 0 to 882.
    const int window = std::max(1, frequency / 25);
    const int centre = int(seconds * float(frequency));
    const int first = std::clamp(centre - window / 2, 0, clip.samples());
    const int last = std::clamp(centre + window / 2, 0, clip.samples());
    if (last <= first) return 0.0f;
    const std::vector<float>& data = clip.data();
    double sum = 0;
    // The frame bounds are scaled by the channel count to index `data`; the result is the root
    // mean square over the samples of all channels.
    for (size_t i = size_t(first) * size_t(channels); i < size_t(last) * size_t(channels); ++i)
        sum += double(data[i]) * double(data[i]);
    return float(std::sqrt(sum / double(size_t(last - first) * size_t(channels))));
}

void TalkingActor::OnDestroy() {
    // With no current world left, the kills are skipped.
    if (!nh::World::CurrentOrNull()) return;
    if (talkingRoutine) nh::Scheduler::Kill(talkingRoutine);
    if (autoTalkingRoutine) nh::Scheduler::Kill(autoTalkingRoutine);
}

float TalkingActor::RandomWait() const { return nh::Random::Range(rate.Min, rate.Max); }

nh::Routine TalkingActor::TalkLoop() {
    // Linked to this component: it ends with it.
    for (;;) {
        ForceChangeMaterial(openMouth);
        co_await nh::WaitSeconds(RandomWait());
        ForceChangeMaterial(normalMat);
        co_await nh::WaitSeconds(RandomWait());
    }
}

nh::Routine TalkingActor::AutoTalkLoop(nh::Ref<nh::AudioSource> source) {
    for (;;) {
        nh::AudioSource* voice = source.Get();
        // A pass ends with normalMat on, so when the voice pauses the mouth is already closed and
        // the loop just polls until it plays again.
        if (!voice || !voice->isPlaying()) {
            co_await nh::NextFrame();
            continue;
        }
        // A playing source without a clip cannot be measured and counts as voiced.
        const bool voiced = !voice->clip || LevelAt(*voice->clip, voice->time()) >= openLevel;
        ForceChangeMaterial(voiced ? openMouth : normalMat);
        // A quiet moment is looked at again after 0.05 s, while a voiced one holds the mouth open,
        // then closed, for random times.
        co_await nh::WaitSeconds(voiced ? RandomWait() : 0.05f);
        ForceChangeMaterial(normalMat);
        co_await nh::WaitSeconds(voiced ? RandomWait() : 0.0f);
    }
}
