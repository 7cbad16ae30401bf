#include <gtest/gtest.h>

#include "characters/killer/KillerActionTasks.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

// The player's mode machine on a floor, a bed's transform at the origin and the killer's task that pulls the
// player out from under it.
class EjectPlayerFromBedTest : public ModeRig {
protected:
    EjectPlayerFromBedTest() {
        bed = &Make("Bed").transform();
        hidePoint = &Make("HidePoint").transform();
        exitPoint = &Make("ExitPoint").transform();
        Begin();
    }
    // Where the player is, hiding or not, after the task ran with the player `distance` metres from the bed.
    States EjectAt(float distance, bool hiding) {
        hidePoint->SetPosition({distance, 0, 0});
        exitPoint->SetPosition({distance, 0, 0});
        if (hiding) {
            states->Hide(hidePoint, exitPoint, 0.15f);
            StepSeconds(1.6f);
        } else {
            player->transform().SetPosition({distance, 0, 0});
        }
        Step();
        GraphContext context;
        context.agent = &Make("Killer");
        GraphTasks::EjectPlayerIfUnderThisBed eject;
        eject.SetContext(&context);
        eject.BedToFlip.SetLiteral(bed);
        eject.player.SetLiteral(&player->transform());
        EXPECT_EQ(eject.Tick(), Status::Success);
        return states->StateCheck();
    }

    Transform* bed = nullptr;
    Transform* hidePoint = nullptr;
    Transform* exitPoint = nullptr;
};

TEST_F(EjectPlayerFromBedTest, AHidingPlayerWithinThreeMetresStandsUp) {
    EXPECT_EQ(EjectAt(2.9f, true), States::Normal) << "standing up from hiding passes on to Normal";
}

TEST_F(EjectPlayerFromBedTest, AtExactlyThreeMetresTheHidingPlayerStaysHidden) {
    EXPECT_EQ(EjectAt(3.0f, true), States::Hiding);
}

TEST_F(EjectPlayerFromBedTest, APlayerStandingBesideTheBedIsNotMadeToClimbOutOfHiding) {
    EXPECT_EQ(EjectAt(1.0f, false), States::Normal);
}

} // namespace
} // namespace nh::test
