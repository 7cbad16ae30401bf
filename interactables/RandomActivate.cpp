#include "interactables/RandomActivate.h"

#include <algorithm>

#include "core/util/UsefulMethods.h"
#include "engine/base/Random.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(RandomActivate, "RandomActivate")
    .Field("activateThese", &RandomActivate::activateThese)
    .Field("numberToActivate", &RandomActivate::numberToActivate);

void RandomActivate::Start() {
    for (auto& object : activateThese)
        if (object) object->SetActive(false);
    // A fresh generator seeded 0..999, as with a clock's milliseconds, but drawn from the run's seeded
    // generator so a run repeats from its seed.
    nh::RandomGenerator generator(uint32_t(nh::Random::Range(0, 1000)));
    UsefulMethods::Shuffle(activateThese, generator);
    const size_t count = std::min(activateThese.size(), size_t(std::max(numberToActivate, 0)));
    for (size_t i = 0; i < count; ++i)
        if (activateThese[i]) activateThese[i]->SetActive(true);
}
