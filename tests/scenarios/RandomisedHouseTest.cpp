/*
 * Loads the house from a chosen seed and checks how its random layout comes out. NewGame seeds the
 * shared random state, loads the house and reads the scene back into a Placement. One test
 * compares two Placements from the same seed, the other gathers the photograph's spots over a
 * range of seeds. The seeding must come before the load, or the draw would start from whatever
 * state the previous run left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

// A new game shuffles part of the house: two of four candles are lit, the photograph lies on one of three
// spots and the matches on one of two shelves. The draw follows the run's seed (the game's --seed).
class RandomisedHouseTest : public nh::test::HouseScenario {
protected:
    // Equality is memberwise and the candle list is ordered, so two runs match only if their lit
    // candles come in the same child order. An empty string means the object was not found or has
    // no parent.
    struct Placement {
        std::vector<std::string> candlesOn;
        std::string photoSpot, matchesShelf;
        bool operator==(const Placement&) const = default;
    };
    Placement NewGame(uint32_t seed) {
        nh::Random::InitState(seed);
        LoadHouse();
        PlayFrames(2);
        Placement placed;
        nh::GameObject* spots = nh::GameObject::Find("RandomisedSpots");
        // NewGame returns a value, so it can't use the ASSERT macros, which need a void function.
        // It records the failure and returns the empty Placement instead of reading through null.
        EXPECT_NE(spots, nullptr);
        if (!spots) return placed;
        for (nh::Transform* child : spots->transform().children())
            if (child->gameObject().name() == "Candle" && child->gameObject().activeSelf())
                placed.candlesOn.push_back(nh::Str(child->position().x, ",", child->position().z));
        nh::GameObject* photo = nh::GameObject::Find("Photograph");
        nh::GameObject* matches = nh::GameObject::Find("Matches");
        EXPECT_TRUE(photo && matches);
        if (photo && photo->transform().parent()) placed.photoSpot = photo->transform().parent()->gameObject().name();
        if (matches && matches->transform().parent()) {
            nh::Transform* shelf = matches->transform().parent();
            placed.matchesShelf = shelf->gameObject().name();
            // The matches must rest 0.05 above the origin of the shelf they hang under, so being
            // parented to it at the wrong height fails too.
            EXPECT_NEAR(matches->transform().position().y, shelf->position().y + 0.05f, 1e-3f);
        }
        return placed;
    }
};

TEST_F(RandomisedHouseTest, TwoNewGamesWithOneSeedPlaceTheSame) {
    const Placement first = NewGame(4242);
    EXPECT_EQ(first.candlesOn.size(), 2u);
    EXPECT_TRUE(first.photoSpot.rfind("PhotoSpot", 0) == 0) << first.photoSpot;
    EXPECT_TRUE(first.matchesShelf == "KitchenShelf" || first.matchesShelf == "HallShelf") << first.matchesShelf;
    EXPECT_EQ(NewGame(4242), first);
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

TEST_F(RandomisedHouseTest, OtherSeedsUseEverySpot) {
    std::vector<std::string> spots;
    // The seeds are fixed, so the outcome is the same on each run of the test and not a matter of
    // luck.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const std::string spot = NewGame(seed).photoSpot;
        if (std::find(spots.begin(), spots.end(), spot) == spots.end()) spots.push_back(spot);
    }
    EXPECT_EQ(spots.size(), 3u);
}

} // namespace
