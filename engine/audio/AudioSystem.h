#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/object/Ref.h"
#include "engine/object/World.h"

namespace nh {

class AudioSource;
class AudioListener;
class AudioMixer;
class AudioMixerGroup;
class NullAudioBackend;

// Steps every source and mixer once a frame (after the late per-frame callbacks, on unscaled time)
// and talks to the back end. Starts on the null back end; the app installs the real one.
class AudioSystem final : public WorldService {
public:
    // The current world's system.
    static AudioSystem& Of(World& world) { return world.Service<AudioSystem>(); }

    // Replaces the back end (voices of the old one are dropped and made again on the next play).
    AudioBackend& SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    // The back end when it is the null one, else null.
    NullAudioBackend* nullBackend();

    // One step by hand (the frame hook calls this; benchmarks too).
    void Update(float realSeconds);

    float listenerVolume = 1.0f;
    bool listenerPaused = false;
    AudioListener* listener() const;

    void RegisterSource(AudioSource& source);
    // Steps the mixer's snapshot transitions each frame; a mixer registered twice is stepped once.
    void RegisterMixer(const std::shared_ptr<AudioMixer>& mixer);
    // The group that sources without a group of their own play through (null: straight to the
    // listener), so one mixer's levels reach every sound of the game. The group's mixer is kept alive
    // and stepped.
    void SetDefaultOutput(AudioMixerGroup* group);
    AudioMixerGroup* defaultOutput() const { return defaultOutput_; }
    void SetListener(AudioListener* listener, bool enabled);
    // Voices the back end refused (none left); logged once.
    int droppedVoices() const { return dropped_; }
    int CreateVoice();

private:
    friend class World;
    explicit AudioSystem(World& world);
    // Feeds each compressing mixer the level of what plays through it this frame.
    void MeasureMixers(float seconds);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<std::weak_ptr<AudioMixer>> mixers_;
    AudioMixerGroup* defaultOutput_ = nullptr;
    std::shared_ptr<AudioMixer> defaultOutputMixer_;
    std::vector<Ref<AudioListener>> listeners_;
    int dropped_ = 0;
};

} // namespace nh
