#include "world/rats/RatLeechSwap.h"

#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "world/rats/RatLeech.h"

NH_REGISTER(RatLeechSwap, "RatLeechSwap").Field("randomDelay", &RatLeechSwap::randomDelay);

namespace {

// The swap's delays come from a sequence of their own that follows the run's seed: scenery that
// only comes and goes leaves the shared draws (the killer's choices, a shot's spread) as they were.
nh::RandomStream& SwapDelayStream() {
    static nh::RandomStream stream(0x52415453u);
    return stream;
}

} // namespace

void RatLeechSwap::Start() {
    rats.clear();
    for (RatLeech* rat : nh::FindObjectsOfType<RatLeech>()) rats.emplace_back(rat);
    // Linked to this object: a swap taken out of the scene stops swapping rather than reach a gone component.
    handle = nh::Scheduler::RunLinked(timer(), gameObject(), nh::Segment::Update, RoutineTag);
}

nh::Routine RatLeechSwap::timer() {
    for (;;) {
        const float minutes = SwapDelayStream().generator().Range(randomDelay.Min, randomDelay.Max);
        co_await nh::WaitSeconds(minutes * 60.0f);
        ShowLeeches(true);
        co_await nh::WaitSeconds(LeechSeconds);
        ShowLeeches(false);
    }
}

void RatLeechSwap::ShowLeeches(bool leech) {
    for (const nh::Ref<RatLeech>& ref : rats)
        if (RatLeech* rat = ref.Get()) rat->ShowLeech(leech);
}
