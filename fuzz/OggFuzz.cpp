// Ogg Vorbis sound files, decoded whole by libvorbisfile through the clip loader.
#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    std::string error;
    (void)nh::AudioClip::LoadOggFromMemory("fuzz.ogg", data, size, error);
    return 0;
}
