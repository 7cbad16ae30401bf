// Input-map documents (docs/input-format.md): actions, categories, maps and their element names.
#include "engine/input/InputConfig.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    nh::InputConfig config;
    std::string error;
    (void)nh::InputConfig::Parse(nh::fuzz::Text(data, size), "fuzz.input.json", config, error);
    return 0;
}
