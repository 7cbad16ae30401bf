// Animator controllers (docs/animator-format.md): parameters, layers, states, transitions, events.
#include "engine/anim/AnimatorController.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    std::string error;
    (void)nh::AnimatorController::Parse(nh::fuzz::Text(data, size), "fuzz.json", error);
    return 0;
}
