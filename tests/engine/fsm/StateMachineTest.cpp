/*
 * Pins down the order in which StateMachine runs the handlers of a switch, and what state() and
 * lastState() return meanwhile. ModeOwner binds handlers that log their name along with the state
 * current at that moment, and each test drives ChangeState and Update and compares the log. A new
 * machine already reports the first enum value, though no state has been entered, so tests that
 * need an exit must switch once first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fsm/StateMachine.h"

namespace nh {
namespace {

// Hiding gets no row in the table below, which makes it the test for a state without handlers.
enum class Mode { Normal, Menu, Hiding, StandFromHiding };

struct ModeOwner {
    std::vector<std::string> calls;
    // Built from *this before lastSeenOnEnter exists, so its constructor must not run a handler:
    // Record would push into a vector not yet constructed.
    StateMachine<Mode, ModeOwner> fsm;
    // Gets one entry for every Record call, exits and updates included, so it lines up with calls
    // as long as both are cleared together.
    std::vector<Mode> lastSeenOnEnter;

    // Each row gives a state and its enter, update and exit handlers; a null handler is simply
    // skipped.
    ModeOwner()
        : fsm(*this,
              {
                  {Mode::Normal, &ModeOwner::Normal_Enter, nullptr, &ModeOwner::Normal_Exit},
                  {Mode::Menu, &ModeOwner::Menu_Enter, &ModeOwner::Menu_Update, &ModeOwner::Menu_Exit},
                  {Mode::StandFromHiding, &ModeOwner::StandFromHiding_Enter, nullptr, &ModeOwner::StandFromHiding_Exit},
              }) {}

    void Normal_Enter() { Record("Normal_Enter"); }
    void Normal_Exit() { Record("Normal_Exit"); }
    void Menu_Enter() { Record("Menu_Enter"); }
    void Menu_Update() { Record("Menu_Update"); }
    void Menu_Exit() { Record("Menu_Exit"); }
    // Switches away while its own entry is still running. The "_end" line, logged after the inner
    // ChangeState returns, shows that the inner switch finished first.
    void StandFromHiding_Enter() {
        Record("StandFromHiding_Enter");
        fsm.ChangeState(Mode::Normal);
        Record("StandFromHiding_Enter_end");
    }
    void StandFromHiding_Exit() { Record("StandFromHiding_Exit"); }

    void Record(const char* what) {
        calls.push_back(what);
        lastSeenOnEnter.push_back(fsm.state());
    }
};

TEST(StateMachine, SwitchRunsOldExitThenNewEnterWithCurrentAlreadyUpdated) {
    ModeOwner o;
    // Enters Normal for real. Without this the next switch would be the first one and would run no
    // Normal_Exit.
    o.fsm.ChangeState(Mode::Normal);
    o.calls.clear();
    o.lastSeenOnEnter.clear();
    o.fsm.ChangeState(Mode::Menu);
    EXPECT_EQ(o.calls, (std::vector<std::string>{"Normal_Exit", "Menu_Enter"}));
    // During the exit the old state is still current; during the entry the new one is.
    EXPECT_EQ(o.lastSeenOnEnter, (std::vector<Mode>{Mode::Normal, Mode::Menu}));
    EXPECT_EQ(o.fsm.state(), Mode::Menu);
    EXPECT_EQ(o.fsm.lastState(), Mode::Normal);
}

TEST(StateMachine, FirstSwitchRunsNoExitAndLastReadsFirstValueUntilSecondSwitch) {
    ModeOwner o;
    EXPECT_EQ(o.fsm.state(), Mode::Normal);
    EXPECT_EQ(o.fsm.lastState(), Mode::Normal);
    o.fsm.ChangeState(Mode::Menu);
    // Normal was reported as current but never entered, so its exit is absent.
    EXPECT_EQ(o.calls, (std::vector<std::string>{"Menu_Enter"}));
    EXPECT_EQ(o.fsm.lastState(), Mode::Normal);
    o.fsm.ChangeState(Mode::Hiding);
    EXPECT_EQ(o.fsm.lastState(), Mode::Menu);
}

TEST(StateMachine, SwitchingToCurrentStateRunsExitAndEnterAgain) {
    ModeOwner o;
    o.fsm.ChangeState(Mode::Menu);
    o.calls.clear();
    o.fsm.ChangeState(Mode::Menu);
    EXPECT_EQ(o.calls, (std::vector<std::string>{"Menu_Exit", "Menu_Enter"}));
    EXPECT_EQ(o.fsm.lastState(), Mode::Menu);
}

TEST(StateMachine, SwitchInsideEnterCompletesThereAndStays) {
    ModeOwner o;
    o.fsm.ChangeState(Mode::Menu);
    o.calls.clear();
    o.fsm.ChangeState(Mode::StandFromHiding);
    EXPECT_EQ(o.calls, (std::vector<std::string>{"Menu_Exit", "StandFromHiding_Enter", "StandFromHiding_Exit",
                                                 "Normal_Enter", "StandFromHiding_Enter_end"}));
    // The outer switch must not set the state again once the entry returns, or it would end on
    // StandFromHiding. The last state is StandFromHiding, not Menu, because the inner switch was
    // the latest.
    EXPECT_EQ(o.fsm.state(), Mode::Normal);
    EXPECT_EQ(o.fsm.lastState(), Mode::StandFromHiding);
}

TEST(StateMachine, UpdateRunsOnlyTheCurrentStatesUpdateAndUnboundStatesDoNothing) {
    ModeOwner o;
    o.fsm.Update();                  // nothing entered yet
    o.fsm.ChangeState(Mode::Hiding); // no row at all
    o.fsm.Update();
    EXPECT_TRUE(o.calls.empty());
    o.fsm.ChangeState(Mode::Menu);
    o.fsm.Update();
    o.fsm.Update();
    o.fsm.ChangeState(Mode::Normal);
    // Normal has no update handler, so this adds nothing to the log, and Menu's update must not
    // run a third time.
    o.fsm.Update();
    EXPECT_EQ(o.calls,
              (std::vector<std::string>{"Menu_Enter", "Menu_Update", "Menu_Update", "Menu_Exit", "Normal_Enter"}));
}

} // namespace
} // namespace nh
