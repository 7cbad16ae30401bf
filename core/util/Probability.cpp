#include "core/util/Probability.h"

#include "engine/base/Clock.h"
#include "engine/base/Mathf.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER_ENUM_AS(ProbabilityType, Probability::Type, "Probability.Type", {"Never0", Probability::Type::Never0},
                    {"LowVery1", Probability::Type::LowVery1}, {"Low5", Probability::Type::Low5},
                    {"Mid10", Probability::Type::Mid10}, {"High25", Probability::Type::High25},
                    {"Always100", Probability::Type::Always100});

nh::RandomGenerator& Probability::Generator() {
    static nh::RandomGenerator generator(static_cast<uint32_t>(nh::WallClock::NowMilliseconds()));
    return generator;
}

bool Probability::Calculate(Type type) { return Generator().Range(0, 100) < Value(type); }

bool Probability::Calculate(float percent) {
    const float clamped = nh::Mathf::Clamp(percent, 0.0f, 100.0f);
    return clamped > static_cast<float>(Generator().Range(0, 100));
}
