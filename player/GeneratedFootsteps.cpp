/*
 * Fills the empty sound slots of the first-person controller beside it with generated noise
 * bursts, once, in Awake. Fill handles the step lists and GiveClip the jump and landing sources.
 */
#include "player/GeneratedFootsteps.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/reflect/TypeRegistry.h"
#include "player/FirstPersonController.h"

namespace OrsolinClone {

NH_REGISTER(GeneratedFootsteps, "GeneratedFootsteps").Field("clipsPerSurface", &GeneratedFootsteps::clipsPerSurface);

namespace {

struct SurfaceSound {
    const char* name;
    float burstSeconds, amplitude, lowPass;
};

void Fill(FirstPersonController::ClipList& list, const SurfaceSound& sound, int count, uint32_t seedBase) {
    if (!list.empty()) return;
    for (int i = 0; i < count; ++i) {
        // Each clip its own seed and a slightly different length, so consecutive steps differ.
        const float seconds = sound.burstSeconds * (1.0f + 0.15f * float(i));
        list.push_back(nh::ClipGenerator::Bursts(std::string(sound.name) + std::to_string(i + 1), 1, seconds, seconds,
                                                 sound.amplitude, sound.lowPass, seedBase + uint32_t(i)));
    }
}

// The clip is an argument, so it is generated even when the source turns out to have one.
void GiveClip(nh::AudioSource* source, std::shared_ptr<nh::AudioClip> clip) {
    if (source && !source->clip) source->SetClip(std::move(clip));
}

} // namespace

void GeneratedFootsteps::Awake() {
    FirstPersonController* body = GetComponent<FirstPersonController>();
    if (!body) return;
    // Zero or a negative count still gives one clip, so no list is left empty.
    const int count = clipsPerSurface > 0 ? clipsPerSurface : 1;
    Fill(body->woodSteps, {"StepWood", 0.06f, 0.5f, 0.6f}, count, 100);
    Fill(body->mutedSteps, {"StepMuted", 0.07f, 0.3f, 0.9f}, count, 200);
    Fill(body->tileSteps, {"StepTile", 0.035f, 0.45f, 0.15f}, count, 300);
    Fill(body->grassSteps, {"StepGrass", 0.12f, 0.25f, 0.35f}, count, 400);
    Fill(body->squishSteps, {"StepSquish", 0.15f, 0.4f, 0.95f}, count, 500);
    GiveClip(body->audioSourceJump.Get(), nh::ClipGenerator::Bursts("Jump", 1, 0.08f, 0.08f, 0.35f, 0.7f, 600));
    GiveClip(body->audioSourceFallLand.Get(), nh::ClipGenerator::Bursts("Land", 1, 0.18f, 0.18f, 0.6f, 0.92f, 700));
}

} // namespace OrsolinClone
