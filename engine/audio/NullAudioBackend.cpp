/*
 * Simulates playback without a device. Voices live in one map keyed by id; playback commands find
 * their voice there, change its state and append a line to a shared log, and an id that is not in
 * the map is ignored without a log entry. Advance then moves the playing voices forward by elapsed
 * time, so a test issues commands, advances, and reads the voices and the log back.
 */
#include "engine/audio/NullAudioBackend.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/base/Format.h"

namespace nh {

float NullAudioBackend::Voice::LevelAt(float hz) const { return params.gain * LowPassResponse(params.lowPassHz, hz); }
float NullAudioBackend::Voice::gainHF() const { return LowPassGainHF(params.lowPassHz); }

int NullAudioBackend::CreateVoice() {
    // 0 means no voice was free. Real ids start at 1 and are not reused, so a stale id cannot
    // reach a newer voice.
    if (int(voices_.size()) >= maxVoices) return 0;
    const int id = nextVoice_++;
    voices_[id] = Voice{};
    calls_.push_back(Str("create ", id));
    return id;
}

void NullAudioBackend::DestroyVoice(int voice) {
    if (voices_.erase(voice)) calls_.push_back(Str("destroy ", voice));
}

void NullAudioBackend::Play(int voice, const std::shared_ptr<const AudioClip>& clip, float offset,
                            const VoiceParams& params) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // The whole state is replaced, which also clears an earlier pause. A null clip is still
    // logged, but the voice does not count as playing.
    it->second = Voice{clip, clip != nullptr, false, offset, params};
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", double(offset));
    calls_.push_back(Str("play ", voice, " ", clip ? clip->name() : std::string("(none)"), " ", at));
}

void NullAudioBackend::Stop(int voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.playing = false;
        it->second.paused = false;
        calls_.push_back(Str("stop ", voice));
    }
}

void NullAudioBackend::Pause(int voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.paused = true;
        calls_.push_back(Str("pause ", voice));
    }
}

void NullAudioBackend::Resume(int voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.paused = false;
        calls_.push_back(Str("resume ", voice));
    }
}

void NullAudioBackend::SetParams(int voice, const VoiceParams& params) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.params = params;
}

void NullAudioBackend::SetListener(Vector3 position, Quaternion) { listenerPosition = position; }

void NullAudioBackend::Advance(float seconds) {
    for (auto& [id, v] : voices_) {
        if (!v.playing || v.paused || !v.clip) continue;
        v.position += seconds * v.params.pitch;
        const float length = v.clip->length();
        if (v.position >= length) {
            // Looping keeps the overshoot: 2.5 s into a 2 s clip continues at 0.5 s. The length
            // test keeps fmod from dividing by zero.
            if (v.params.loop && length > 0)
                v.position = std::fmod(v.position, length);
            else
                v.playing = false;
        }
    }
}

const NullAudioBackend::Voice* NullAudioBackend::voice(int id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

int NullAudioBackend::playingCount() const {
    int n = 0;
    // A paused voice keeps its playing flag, so it has to be excluded here.
    for (const auto& [id, v] : voices_) n += v.playing && !v.paused;
    return n;
}

} // namespace nh
