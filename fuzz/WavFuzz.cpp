// RIFF/WAVE sound files: chunk sizes, formats and sample counts taken from the bytes.
#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    std::string error;
    (void)nh::AudioClip::LoadWavFromMemory("fuzz.wav", data, size, error);
    return 0;
}
