/*
 * Routes sources that have no group of their own through one mixer group: Awake finds the group
 * and installs it as the audio system's default output, using the mixer's master when the name is
 * unknown, and OnDestroy takes it away again.
 */
#include "engine/audio/AudioMixerOutput.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

void AudioMixerOutput::Awake() {
    if (!mixer) {
        Log::Error("AudioMixerOutput on '", gameObject().name(), "' has no mixer; sounds play unmixed");
        return;
    }
    AudioMixerGroup* output = group.empty() ? &mixer->master() : mixer->FindGroup(group);
    if (!output) {
        Log::Error("AudioMixerOutput on '", gameObject().name(), "': mixer '", mixer->name(), "' has no group '", group,
                   "'; using its master");
        output = &mixer->master();
    }
    AudioSystem::Of(World::Current()).SetDefaultOutput(output);
    installed_ = true;
}

void AudioMixerOutput::OnDestroy() {
    if (!installed_) return;
    AudioSystem& system = AudioSystem::Of(World::Current());
    // The default is cleared only while it belongs to this mixer, so an output installed since
    // from another mixer stays.
    if (system.defaultOutput() && &system.defaultOutput()->mixer() == mixer.get()) system.SetDefaultOutput(nullptr);
}

NH_REGISTER(AudioMixerOutput, "AudioMixerOutput")
    .Field("mixer", &AudioMixerOutput::mixer)
    .Field("group", &AudioMixerOutput::group);

} // namespace nh
