// Behaviour-graph documents (docs/graph-format.md) as the graph loader reads them: every error is
// collected and none may crash, hang or leak.
#include "engine/graph/GraphLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    (void)nh::LoadGraphText(nh::fuzz::Text(data, size), "fuzz.json");
    return 0;
}
