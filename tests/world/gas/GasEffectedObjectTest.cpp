/*
 * Raises the gas events on the hub and checks what gas-reactive objects do with them. Each object
 * keeps its own on/off state: a set gives it the new value, a toggle turns over the one it has,
 * and either runs the matching events. The listeners write to one shared journal, so its order
 * shows which object reacted and how often.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "player/PoisonGas.h"
#include "tests/support/WorldFixture.h"
#include "world/gas/GasEffectedObject.h"

namespace nh::test {
namespace {

// Gas-reactive objects whose events write "on" or "off" into a journal, driven through the hub as the
// gas task drives them.
class GasEffectedObjectTest : public WorldFixture {
protected:
    GasEffectedObject& Reacting(const char* name) {
        auto& reacting = Make(name).AddComponent<GasEffectedObject>();
        // The lambda keeps the name as a pointer, so the name has to live as long as the object;
        // the tests pass string literals, which do.
        reacting.GasOnEvents.AddListener([this, name] { journal.push_back(std::string(name) + " on"); });
        reacting.GasOffEvents.AddListener([this, name] { journal.push_back(std::string(name) + " off"); });
        return reacting;
    }

    std::vector<std::string> journal;
};

TEST_F(GasEffectedObjectTest, GasSetsAndTogglesReachEveryEnabledObjectWhichReactsByItsOwnState) {
    struct Case {
        const char* name;
        std::vector<int> raises; // 1 set on, 0 set off, -1 toggle
        bool gasOn;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"one toggle turns it on", {-1}, true, {"Lamp on"}},
        {"two toggles leave it as it began", {-1, -1}, false, {"Lamp on", "Lamp off"}},
        {"a set on then a toggle turns it off", {1, -1}, false, {"Lamp on", "Lamp off"}},
        {"a set off runs the off events", {0}, false, {"Lamp off"}},
        {"a repeated set runs its events again", {1, 1}, true, {"Lamp on", "Lamp on"}},
    };
    for (const Case& c : cases) {
        // Without the reset the lamps of earlier rows would still hear the events and write to the
        // same journal.
        ResetWorld();
        journal.clear();
        GasEffectedObject& lamp = Reacting("Lamp");
        Step();
        for (int raise : c.raises) {
            if (raise < 0)
                Message::PoisonGasToggleEvent.Raise();
            else
                Message::PoisonGasSetEvent.Raise(raise == 1);
        }
        EXPECT_EQ(lamp.gasOn, c.gasOn) << c.name;
        EXPECT_EQ(journal, c.journal) << c.name;
    }
}

TEST_F(GasEffectedObjectTest, ADisabledObjectMissesTheGasAndEachObjectKeepsItsOwnState) {
    GasEffectedObject& lamp = Reacting("Lamp");
    GasEffectedObject& sign = Reacting("Sign");
    Step();
    sign.SetEnabled(false);
    Message::PoisonGasToggleEvent.Raise();
    // Being enabled again does not catch up: the lamp is on and the sign still off, so the next
    // toggle turns them opposite ways.
    sign.SetEnabled(true);
    Message::PoisonGasToggleEvent.Raise();
    EXPECT_FALSE(lamp.gasOn);
    EXPECT_TRUE(sign.gasOn) << "it missed the first toggle";
    EXPECT_EQ(journal, (std::vector<std::string>{"Lamp on", "Lamp off", "Sign on"}));
}

TEST_F(GasEffectedObjectTest, AnObjectThatStartsWhileTheGasIsOnShowsItAndTheNextToggleTurnsItOff) {
    auto& gas = Make("Player").AddComponent<OrsolinClone::PoisonGas>();
    Step();
    Message::PoisonGasSetEvent.Raise(true);
    ASSERT_TRUE(gas.gasOn);
    // Made after the event was raised, so the lamp has no event to hear and has to take up the gas
    // state as it starts; its on events run for that too.
    GasEffectedObject& lamp = Reacting("Lamp");
    Step();
    EXPECT_TRUE(lamp.gasOn);
    EXPECT_EQ(journal, (std::vector<std::string>{"Lamp on"}));
    Message::PoisonGasToggleEvent.Raise();
    EXPECT_FALSE(lamp.gasOn);
    EXPECT_FALSE(gas.gasOn);
    EXPECT_EQ(journal, (std::vector<std::string>{"Lamp on", "Lamp off"}));
}

} // namespace
} // namespace nh::test
