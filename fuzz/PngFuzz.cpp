// PNG texture files: whatever the bytes declare, decoding stays within the documented size limit
// and a damaged file is an error, never a crash.
#include "engine/render/Texture.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    std::string error;
    (void)nh::Texture2D::DecodePng(nh::fuzz::Text(data, size), "fuzz.png", error);
    return 0;
}
