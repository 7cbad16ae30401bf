/*
 * Plays voices through OpenAL, either on the default output device or on a loopback device that
 * renders into memory. Open and OpenLoopback build an Impl, which owns the device, context,
 * sources, filters and buffers, and hand it to the back end only once Init has succeeded. Voice
 * ids map to OpenAL sources; Play fetches a cached buffer for the clip, applies the parameters and
 * starts the source. Advance matters only for loopback, where it pulls the rendered sound and
 * measures its peak.
 */
#include "engine/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/base/Format.h"

namespace nh {

// Owns every OpenAL object, so dropping an Impl at any stage of opening releases whatever had been
// created by then.
struct OpenALBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int frequency = 44100;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // The fraction of a frame left over from earlier Advance calls, carried so that rounding down
    // does not lose time.
    double pendingFrames = 0;
    std::vector<float> scratch;
    float peak = 0;
    long long rendered = 0;

    // These entry points are looked up at run time. A null genFilters also serves as the sign that
    // filters are unavailable, so test it before using the others.
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;

    struct Voice {
        ALuint source = 0;
        ALuint filter = 0;
        // Holding the clip keeps it from expiring, and so keeps BufferFor from deleting a buffer
        // this source still has attached.
        std::shared_ptr<const AudioClip> clip;
    };
    std::unordered_map<int, Voice> voices;
    int nextVoice = 1;
    struct Buffer {
        // Weak, so that the cache does not keep a clip alive; an expired entry marks a buffer that
        // can be deleted.
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };
    std::unordered_map<uint64_t, Buffer> buffers;

    // Accepts a null context and reports it as an error, which is why both open functions pass the
    // result of alcCreateContext without checking it.
    bool Init(std::string& error) {
        if (!context || !alcMakeContextCurrent(context)) {
            error = "OpenAL: cannot create a context";
            return false;
        }
        if (alcIsExtensionPresent(device, "ALC_EXT_EFX")) {
            genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
            deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
            filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
            filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
            // All four functions are needed together, so one missing lookup turns filtering off
            // altogether.
            if (!genFilters || !deleteFilters || !filteri || !filterf) genFilters = nullptr;
        }
        // Voices come placed relative to the listener with their level already worked out.
        alListener3f(AL_POSITION, 0, 0, 0);
        // Without this OpenAL would fade by distance a second time, on top of the level already in
        // the gain.
        alDistanceModel(AL_NONE);
        return true;
    }

    // The order matters: deleting objects needs the context current, and a buffer cannot be
    // deleted while a source uses it, so sources go first. The context is then released before it
    // is destroyed, and the device closes last.
    ~Impl() {
        if (context) {
            alcMakeContextCurrent(context);
            for (auto& [id, v] : voices) {
                alDeleteSources(1, &v.source);
                if (v.filter) deleteFilters(1, &v.filter);
            }
            for (auto& [id, b] : buffers) alDeleteBuffers(1, &b.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // Returns the buffer holding the clip's samples, uploading them on first use and sharing the
    // buffer between voices after that. Returns 0 when the upload fails; nothing is cached then,
    // so a later Play tries again.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        if (auto it = buffers.find(clip->id()); it != buffers.end()) return it->second.buffer;
        // Unused buffers are swept only on a cache miss, when a new one is about to be added.
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
        std::vector<int16_t> pcm(clip->data().size());
        // Clamping comes before scaling because a sample such as 1.5 would become 49151, beyond 16
        // bits. With it, the results stay within -32767..32767.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t(std::lround(std::clamp(clip->data()[i], -1.0f, 1.0f) * 32767.0f));
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * sizeof(int16_t)), clip->frequency());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers[clip->id()] = {clip, buffer};
        return buffer;
    }

    // Pushes all parameters to the source. Play calls it before starting and SetParams calls it at
    // any time afterwards.
    void Apply(Voice& v, const VoiceParams& p) {
        // OpenAL rejects a negative gain and a pitch of zero or below, and a rejected call would
        // leave the previous value in force.
        alSourcef(v.source, AL_GAIN, std::max(0.0f, p.gain));
        alSourcef(v.source, AL_PITCH, std::clamp(p.pitch, 0.01f, 4.0f));
        alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        // Our space is left-handed (+Z forward); OpenAL's listener looks down -Z.
        alSource3f(v.source, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
        if (genFilters) {
            // The filter is made on the first Apply and kept until the voice is destroyed.
            if (!v.filter) {
                genFilters(1, &v.filter);
                filteri(v.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            }
            // The overall level is already in AL_GAIN, so the filter cuts only the high
            // frequencies.
            filterf(v.filter, AL_LOWPASS_GAIN, 1.0f);
            filterf(v.filter, AL_LOWPASS_GAINHF, LowPassGainHF(p.lowPassHz));
            // Attaching copies the filter's settings into the source, so this has to be repeated
            // after each change; editing the filter alone would not be heard.
            alSourcei(v.source, AL_DIRECT_FILTER, ALint(v.filter));
        }
    }
};

OpenALBackend::OpenALBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenALBackend::~OpenALBackend() = default;

std::unique_ptr<OpenALBackend> OpenALBackend::Open(std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        error = "OpenAL: no output device";
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    // Returning early destroys impl, and its destructor closes the device.
    if (!impl->Init(error)) return nullptr;
    return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

std::unique_ptr<OpenALBackend> OpenALBackend::OpenLoopback(int frequency, std::string& error) {
    // The extension and its functions are queried on a null device because they are needed before
    // a device can be opened.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL: the loopback extension is missing";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) {
        error = "OpenAL: the loopback functions are missing";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->loopback = true;
    impl->frequency = std::clamp(frequency, 8000, 192000);
    impl->renderSamples = render;
    impl->device = open(nullptr);
    if (!impl->device) {
        error = "OpenAL: cannot open a loopback device";
        return nullptr;
    }
    // The format is checked before the context is created, so an unsupported rate gets an error
    // that names it.
    if (!supported(impl->device, impl->frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        error = Str("OpenAL: loopback cannot render stereo float at ", impl->frequency, " Hz");
        return nullptr;
    }
    // Key and value pairs, ended by a single 0. The stereo float layout must match the scratch
    // buffer that Advance fills.
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 impl->frequency,
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 0};
    impl->context = alcCreateContext(impl->device, attributes);
    if (!impl->Init(error)) return nullptr;
    return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

std::string OpenALBackend::name() const { return impl_->loopback ? "openal-loopback" : "openal"; }

int OpenALBackend::CreateVoice() {
    // Clears any error left by an earlier call, so that the check below reports on alGenSources
    // alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    // Positions are then offsets from the listener, which Init leaves at the origin. Zero rolloff
    // keeps distance from changing the level.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    const int id = impl_->nextVoice++;
    impl_->voices[id] = {source, 0, nullptr};
    return id;
}

void OpenALBackend::DestroyVoice(int voice) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    alSourceStop(it->second.source);
    // Detaches the buffer, which stays in the cache for other voices.
    alSourcei(it->second.source, AL_BUFFER, 0);
    alDeleteSources(1, &it->second.source);
    if (it->second.filter) impl_->deleteFilters(1, &it->second.filter);
    impl_->voices.erase(it);
}

void OpenALBackend::Play(int voice, const std::shared_ptr<const AudioClip>& clip, float offset,
                         const VoiceParams& params) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end() || !clip) return;
    Impl::Voice& v = it->second;
    // The source must be stopped first, since OpenAL refuses to change the buffer of a playing or
    // paused one. If no buffer can be had, the voice stays silent.
    alSourceStop(v.source);
    const ALuint buffer = impl_->BufferFor(clip);
    if (!buffer) return;
    alSourcei(v.source, AL_BUFFER, ALint(buffer));
    v.clip = clip;
    // Applied before the start, so the first samples already have the right level, pitch and
    // filter.
    impl_->Apply(v, params);
    // On a source that is not playing, the offset takes effect at the next alSourcePlay.
    alSourcef(v.source, AL_SEC_OFFSET, std::clamp(offset, 0.0f, clip->length()));
    alSourcePlay(v.source);
}

void OpenALBackend::Stop(int voice) {
    if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) alSourceStop(it->second.source);
}
void OpenALBackend::Pause(int voice) {
    if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) alSourcePause(it->second.source);
}
void OpenALBackend::Resume(int voice) {
    if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) {
        ALint state = 0;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        // Only a paused source may be started here: alSourcePlay would restart a playing one from
        // the beginning and revive a stopped one.
        if (state == AL_PAUSED) alSourcePlay(it->second.source);
    }
}
void OpenALBackend::SetParams(int voice, const VoiceParams& params) {
    if (auto it = impl_->voices.find(voice); it != impl_->voices.end()) impl_->Apply(it->second, params);
}
void OpenALBackend::SetListener(Vector3, Quaternion) {
    // Voices are placed relative to the listener already.
}

void OpenALBackend::Advance(float seconds) {
    // A real device plays in its own time. The negated comparison also turns away NaN.
    if (!impl_->loopback || !(seconds > 0)) return;
    // One call renders at most a second, which bounds the buffer after a long stall. At 44100 Hz,
    // 0.0101 s gives about 445.41 frames: 445 are rendered now and 0.41 is carried over.
    impl_->pendingFrames += std::min(double(seconds), 1.0) * impl_->frequency;
    const auto frames = ALCsizei(impl_->pendingFrames);
    impl_->pendingFrames -= frames;
    // Cleared before the early return, so a step too short to yield a frame reports silence, not
    // the previous peak.
    impl_->peak = 0;
    if (frames <= 0) return;
    // Each frame is two floats, left and right.
    impl_->scratch.resize(size_t(frames) * 2);
    impl_->renderSamples(impl_->device, impl_->scratch.data(), frames);
    for (float s : impl_->scratch) impl_->peak = std::max(impl_->peak, std::fabs(s));
    impl_->rendered += frames;
}

float OpenALBackend::lastPeak() const { return impl_->peak; }
long long OpenALBackend::renderedFrames() const { return impl_->rendered; }
bool OpenALBackend::hasLowPass() const { return impl_->genFilters != nullptr; }
// Asks OpenAL rather than local state, so a clip that has run to its end reads as false, as does a
// paused voice.
bool OpenALBackend::DevicePlaying(int voice) const {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return false;
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

} // namespace nh
