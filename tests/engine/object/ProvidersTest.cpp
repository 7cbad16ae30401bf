/*
 * Checks that a world's provider registry finds an implementation by its interface alone, and that
 * both the registry and Ref stop returning a component once its object is destroyed. Clock is a
 * plain interface unrelated to Component, and ClockComponent joins the two, so these lookups have
 * to cross from one to the other.
 */
#include "engine/object/Providers.h"

#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// An interface of an earlier part, implemented by a later one's component.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int Hour() const = 0;
};

class ClockComponent : public Component, public Clock {
public:
    int hour = 0;
    int Hour() const override { return hour; }
};

// A fixture called plain Providers would hide the engine class used in the tests.
class Providers_ : public WorldFixture {};

TEST_F(Providers_, TheNewestLiveProviderIsFoundAndAGoneOneReadsAsAbsent) {
    Providers& providers = Providers::Of(world());
    EXPECT_EQ(providers.Find<Clock>(), nullptr);
    auto& first = Make("First").AddComponent<ClockComponent>();
    first.hour = 1;
    auto& second = Make("Second").AddComponent<ClockComponent>();
    second.hour = 2;
    providers.Provide<Clock>(first);
    providers.Provide<Clock>(second);
    providers.Provide<Clock>(first); // again: moves to the front, once
    EXPECT_EQ(providers.Find<Clock>()->Hour(), 1);
    providers.Withdraw<Clock>(first);
    // Finding the second clock after a single Withdraw proves that the repeated Provide left no
    // extra entry for the first.
    EXPECT_EQ(providers.Find<Clock>()->Hour(), 2);
    world().DestroyImmediate(second.gameObject());
    EXPECT_EQ(providers.Find<Clock>(), nullptr) << "destroyed without withdrawing";
}

TEST_F(Providers_, AReferenceThroughAnInterfaceHoldsTheComponentAndEmptiesWithIt) {
    auto& clock = Make("Clock").AddComponent<ClockComponent>();
    clock.hour = 9;
    Ref<Clock> ref(&clock);
    ASSERT_NE(ref.Get(), nullptr);
    EXPECT_EQ(ref->Hour(), 9);
    EXPECT_EQ(clock.gameObject().GetComponent<Clock>(), ref.Get());
    struct NotAnObject : Clock {
        int Hour() const override { return 0; }
    } loose;
    EXPECT_EQ(Ref<Clock>(&loose).Get(), nullptr) << "only engine objects can be referred to";
    world().DestroyImmediate(clock.gameObject());
    EXPECT_EQ(ref.Get(), nullptr);
}

} // namespace
} // namespace nh::test
