/*
 * Answers percent chances by comparing them with whole numbers drawn from one private stream. Both
 * overloads share that stream, so each draw moves the sequence on for the next caller.
 */
#include "core/util/Probability.h"

#include "engine/base/Mathf.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER_ENUM_AS(ProbabilityType, Probability::Type, "Probability.Type", {"Never0", Probability::Type::Never0},
                    {"LowVery1", Probability::Type::LowVery1}, {"Low5", Probability::Type::Low5},
                    {"Mid10", Probability::Type::Mid10}, {"High25", Probability::Type::High25},
                    {"Always100", Probability::Type::Always100});

namespace {
nh::RandomStream& Stream() {
    static nh::RandomStream stream(0x9B0C4A51u);
    return stream;
}
} // namespace

nh::RandomGenerator& Probability::Generator() { return Stream().generator(); }

void Probability::Seed(uint32_t seed) { Stream().Pin(seed); }

// Draws run from 0 to 99: Low5 passes on 0 to 4, Never0 on none, Always100 on all.
bool Probability::Calculate(Type type) { return Generator().Range(0, 100) < Value(type); }

bool Probability::Calculate(float percent) {
    const float clamped = nh::Mathf::Clamp(percent, 0.0f, 100.0f);
    // A fraction passes like the next whole percent: 12.5 is above the draws 0 to 12, thirteen of
    // the hundred.
    return clamped > static_cast<float>(Generator().Range(0, 100));
}
