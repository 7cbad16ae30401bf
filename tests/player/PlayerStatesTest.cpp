/*
 * Checks the player's mode machine by what it does to its surroundings: control flags, input maps,
 * inventory, survival stats, the item holder and the pause menu graph. Begin starts the machine;
 * after that a test changes mode through a call, a key or a Message event, and steps time where
 * tweens are involved. Handlers hooked to the static events write into one shared journal, noting
 * both the mode announced and the mode the machine was still in, which makes the order of
 * announcing and switching testable. The fixture empties the journal and hooks the handlers for
 * each test and unhooks them afterwards. Objects the machine needs from the start, such as the
 * menu, are made before Begin.
 */
#include <string>
#include <vector>

#include "engine/graph/Graph.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/tween/Tween.h"
#include "player/PlayerSeams.h"
#include "tests/player/ModeRig.h"
#include "tests/support/FakePhotoMode.h"

namespace nh::test {
namespace {

using OrsolinClone::InteractionSystem;
using OrsolinClone::PlayerStates;

// Static so that the plain handler functions can reach it. It outlives a single test, so the
// fixture clears it, and tests clear it again before the part they want to compare.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// The handlers receive only the mode, so they find the machine through this pointer. It is set for
// the lifetime of the fixture, and Tagged follows it without a check.
PlayerStates* journalStates = nullptr;

// Asking for Cutscene while in Normal gives "changed:Cutscene@Normal"; an event raised after the
// switch would end in "@Cutscene".
std::string Tagged(const char* what, PlayerStates::States mode) {
    // Where the machine stands when the event comes: announced switches raise before switching.
    return std::string(what) + ":" + ToString(mode) + "@" + ToString(journalStates->StateCheck());
}
void OnHasChanged(const PlayerStates::States& mode) { Journal().push_back(Tagged("changed", mode)); }
void OnMobile(const PlayerStates::States& mode) { Journal().push_back(Tagged("mobile", mode)); }
void OnHideExit() { Journal().push_back("hideExit"); }

// Records the named events the menu graph is sent.
class EventRecorder final : public GraphEventListener {
public:
    bool OnGraphEvent(const GraphEvent& event) override {
        events.push_back(event.name);
        return false;
    }
    std::vector<std::string> events;
};

class PlayerStatesTest : public ModeRig {
protected:
    PlayerStatesTest() {
        Journal().clear();
        // Set before the handlers are added, since the first event raised would already follow it.
        journalStates = states;
        Message::PlayerStateHasChangedEvent.Add(&OnHasChanged);
        Message::MobileInputStateUpdate.Add(&OnMobile);
        Message::HideExitEvent.Add(&OnHideExit);
        hidePoint = &Make("HidePoint").transform();
        // The hiding place lies 2 units along x and the exit 2 units along z, so x near 2 shows
        // the way in and z near 2 the way out.
        hidePoint->SetPosition({2, 0, 0});
        exitPoint = &Make("ExitPoint").transform();
        exitPoint->SetPosition({0, 0, 2});
        states->hidePt = hidePoint;
        states->exitPt = exitPoint;
        states->headHeight = 0.15f;
    }
    ~PlayerStatesTest() override {
        // The events are static and outlive the fixture, so a handler left behind would run in the
        // next test. They come off before the pointer they use is cleared.
        Message::PlayerStateHasChangedEvent.Remove(&OnHasChanged);
        Message::MobileInputStateUpdate.Remove(&OnMobile);
        Message::HideExitEvent.Remove(&OnHideExit);
        journalStates = nullptr;
    }

    GraphOwner& MakeMenu() {
        GameObject& menu = Make("PauseMenu");
        // Kept inactive while it is put together, so the graph owner is not enabled until its
        // graph, its start setting and the panel are in place.
        menu.SetActive(false);
        GraphOwner& owner = menu.AddComponent<GraphOwner>();
        // A pause menu's shape: its panel shown on "MenuOn", hidden on "MenuOff".
        owner.SetGraph(LoadGraphText(R"({"version": 1, "type": "StateMachine", "name": "PauseMenu", "start": "Playing",
            "anyState": [{"to": "Paused", "event": "MenuOn"}, {"to": "Playing", "event": "MenuOff"}],
            "states": [{"name": "Playing", "actions": [{"task": "SetActive", "params": {"child": "PausedPanel", "active": false}}]},
                       {"name": "Paused", "actions": [{"task": "SetActive", "params": {"child": "PausedPanel", "active": true}}]}]})",
                                     "PauseMenu.json")
                           .graph);
        // Starting the graph is left to the machine, and a test can then check that opening the
        // menu did it.
        owner.startOnEnable = false;
        // The name and the parent both matter: the graph's SetActive tasks look for a child called
        // PausedPanel.
        Make("PausedPanel", &menu.transform());
        menu.SetActive(true);
        owner.AddListener(&menuEvents);
        states->MenuFsm = &owner;
        return owner;
    }

    // Hides and lets both settling tweens finish.
    void HideAndSettle() {
        states->Hide(hidePoint, exitPoint, 0.15f);
        // The head takes 0.5 s and the move 1 s, so 1.6 s is enough even if one follows the other.
        // The exit key is live afterwards.
        StepSeconds(1.6f);
    }

    Transform* hidePoint = nullptr;
    Transform* exitPoint = nullptr;
    EventRecorder menuEvents;
};

// One digit per flag, in the column order of the table below: "010001" means that only mouse look
// and neck movement are allowed.
std::string Flags(const OrsolinClone::FirstPersonController& b) {
    std::string out;
    for (bool flag : {b.canMove, b.canMouseLook, b.canJump, b.canCrouch, b.canRun, b.canMoveNeck})
        out += flag ? '1' : '0';
    return out;
}

// Any state other than CanInteract counts as N.
char Look(const InteractionSystem& i) { return i.state() == InteractionSystem::States::CanInteract ? 'I' : 'N'; }

TEST_F(PlayerStatesTest, EveryModeEnteredFromNormalSetsItsTableRow) {
    using S = PlayerStates::States;
    struct Row {
        S mode;
        const char* flags; // canMove canMouseLook canJump canCrouch canRun canMoveNeck
        char look;         // interaction without headache: I CanInteract, N CanNotInteract
        char lookHeadache; // and with it
        bool hud;
        const char* maps; // default, photo-mode, menu
        bool lockCursor;
        bool cantChangeItem;
        bool canDropItem;
        bool statsPaused;
        S after; // the mode the machine stands in afterwards
    };
    // A row describes the result after coming from Normal, so it also holds what the mode leaves
    // untouched. LockPick's row equals Normal's for that reason, and Menu shows running stats
    // because it does not change them.
    const Row rows[] = {
        {S::Normal, "111111", 'I', 'N', true, "100", true, false, true, false, S::Normal},
        {S::ItemCutscene, "000000", 'I', 'N', false, "100", true, true, false, true, S::ItemCutscene},
        {S::Cutscene, "000000", 'I', 'N', false, "100", true, true, false, true, S::Cutscene},
        {S::MousePuzzle, "000000", 'I', 'N', false, "100", false, true, false, true, S::MousePuzzle},
        {S::Hiding, "010001", 'N', 'N', true, "100", true, false, true, false, S::Hiding},
        {S::Menu, "000001", 'N', 'N', false, "100", false, true, true, false, S::Menu},
        {S::Inventory, "000000", 'I', 'N', false, "000", true, true, true, false, S::Inventory},
        {S::Trapped, "010110", 'I', 'N', true, "100", true, false, true, false, S::Trapped},
        {S::StandFromHiding, "111111", 'I', 'N', true, "100", true, false, true, false, S::Normal},
        {S::Dialogue, "000000", 'N', 'N', false, "100", true, true, false, true, S::Dialogue},
        {S::ArcadeGame, "000000", 'N', 'N', false, "100", false, true, false, true, S::ArcadeGame},
        {S::MouseLook, "010010", 'I', 'I', true, "100", true, false, true, false, S::MouseLook},
        {S::CantMove, "000000", 'N', 'N', false, "100", false, true, false, true, S::CantMove},
        {S::PhotoMode, "000000", 'N', 'N', false, "100", true, true, false, true, S::PhotoMode},
        {S::Swimming, "111101", 'I', 'N', true, "100", true, false, true, false, S::Swimming},
        {S::Ladder, "111101", 'I', 'N', true, "100", true, false, true, false, S::Ladder},
        {S::AimDownSights, "010100", 'I', 'N', false, "100", true, true, false, true, S::AimDownSights},
        {S::GunReload, "000000", 'I', 'N', false, "100", false, true, false, true, S::GunReload},
        {S::DocumentReader, "000000", 'N', 'N', false, "001", true, true, false, true, S::DocumentReader},
        {S::LockPick, "111111", 'I', 'N', true, "100", true, false, true, false, S::LockPick},
    };
    Begin();
    // Both passes run on the same machine; in this table headache blocks interaction in each mode
    // except MouseLook.
    for (bool headache : {false, true}) {
        states->SetHeadache(headache);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(ToString(row.mode)) + (headache ? " with headache" : ""));
            // Clears what the row before left behind. Without it LockPick, which sets nothing
            // itself, would show the blocked controls of DocumentReader.
            states->ChangeState(S::Normal);
            states->ChangeState(row.mode);
            EXPECT_EQ(states->StateCheck(), row.after);
            EXPECT_EQ(Flags(*body), row.flags);
            EXPECT_EQ(Look(*interaction), headache ? row.lookHeadache : row.look);
            EXPECT_EQ(interaction->IsUICanvasActive(), row.hud);
            // Three digits in the order of the maps column, so "001" means that only the menu map
            // is on.
            const std::string maps = {MapOn("Default") ? '1' : '0', MapOn("PhotoMode") ? '1' : '0',
                                      MapOn("Menu") ? '1' : '0'};
            EXPECT_EQ(maps, row.maps);
            EXPECT_EQ(body->mouseLook.LockCursor, row.lockCursor);
            EXPECT_EQ(inventory->cantChangeItem, row.cantChangeItem);
            EXPECT_EQ(inventory->canDropItem, row.canDropItem);
            EXPECT_EQ(survival->pauseStats, row.statsPaused);
        }
    }
}

TEST_F(PlayerStatesTest, ModesSwitchTheirOwnPartsAndUndoThemOnExit) {
    Begin();
    states->ChangeState(PlayerStates::States::Swimming);
    EXPECT_TRUE(body->isSwimming);
    // Going straight from one special mode to another shows that the exit of the old mode does the
    // undoing, not the entry of Normal.
    states->ChangeState(PlayerStates::States::Ladder);
    EXPECT_FALSE(body->isSwimming);
    EXPECT_TRUE(body->isUseLadder);
    states->ChangeState(PlayerStates::States::Inventory);
    EXPECT_FALSE(body->isUseLadder);
    EXPECT_EQ(inventory->state(), OrsolinClone::Inventory::States::InventoryDisplay);
    states->ChangeState(PlayerStates::States::AimDownSights);
    EXPECT_EQ(inventory->state(), OrsolinClone::Inventory::States::Gameplay);
    EXPECT_FALSE(interaction->canZoom);
    EXPECT_TRUE(body->mouseLook.SlowLook);
    // While aiming, the held item hangs under the camera instead of the head.
    EXPECT_EQ(holder->parent(), &camera->transform());
    states->ChangeState(PlayerStates::States::Normal);
    EXPECT_TRUE(interaction->canZoom);
    EXPECT_FALSE(body->mouseLook.SlowLook);
    EXPECT_EQ(holder->parent(), head);
    // The offset must be back at zero as well: changing the parent alone could leave the holder
    // displaced from the head.
    EXPECT_EQ(holder->localPosition(), Vector3::zero());
}

TEST_F(PlayerStatesTest, AnnouncedSwitchesRaiseBeforeSwitchingAndSilentOnesDoNot) {
    Begin();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"mobile:Normal@Normal"})) << "the silent start-up switch";

    Journal().clear();
    states->ChangeState(PlayerStates::States::Cutscene);
    // Both entries end in "@Normal" because the handlers run while the old mode is still current.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"changed:Cutscene@Normal", "mobile:Cutscene@Normal"}));
    EXPECT_TRUE(log.Contains("Change State: Cutscene"));

    Journal().clear();
    states->LastState();
    // LastState announces nothing. The single entry comes from Normal's entry, by which time the
    // machine already stands in Normal.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"mobile:Normal@Normal"})) << "Normal's entry raises its own";

    Journal().clear();
    Press("Escape");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Menu);
    // The menu key switches silently too, so "mobile:Menu@Menu" can only come from the entry of
    // Menu, after the switch.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"mobile:Menu@Menu"}));

    Journal().clear();
    states->ChangeState(PlayerStates::States::LockPick);
    // An announced switch raises both events itself, even for a mode that has no entry of its own.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"changed:LockPick@Menu", "mobile:LockPick@Menu"}));
    EXPECT_EQ(Flags(*body), "000001") << "LockPick has no entry: the flags of the menu stay";
}

TEST_F(PlayerStatesTest, ReannouncingTheCurrentModeRunsItsExitAndEntryAgain) {
    Begin();
    Journal().clear();
    states->ChangeState(PlayerStates::States::Normal);
    // The first two entries are the announcement and the third is Normal's entry. As old and new
    // mode are the same, the part after @ cannot tell them apart here; the order does.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"changed:Normal@Normal", "mobile:Normal@Normal", "mobile:Normal@Normal"}));
    // The open keys were detached and attached again, not doubled: one press opens the menu once.
    Journal().clear();
    Press("Escape");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Menu);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"mobile:Menu@Menu"}));
}

TEST_F(PlayerStatesTest, LastStateGoesBackButNeverToTheDocumentReader) {
    Begin();
    states->ChangeState(PlayerStates::States::Cutscene);
    states->ChangeState(PlayerStates::States::Dialogue);
    // One step back from Dialogue leads to Cutscene, the mode before it.
    states->LastState();
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Cutscene);
    states->ChangeState(PlayerStates::States::DocumentReader);
    states->ChangeState(PlayerStates::States::Inventory);
    // The mode before Inventory is the document reader, so the machine falls back to Normal
    // instead of opening the document again.
    states->LastState();
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
}

TEST_F(PlayerStatesTest, StateCheckAnswersNormalUntilTheMachineStarts) {
    // Begin has not run yet, so this is the answer for a machine with no current mode.
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    Begin(PlayerStates::States::Cutscene);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Cutscene);
    states->LastState();
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal) << "no previous mode: Normal";
}

TEST_F(PlayerStatesTest, InventoryKeyOpensTheScreenOnlyWhileTheHudShows) {
    Begin();
    // Hides the HUD without leaving Normal. The key is still listened for, so it is the HUD check
    // that refuses it.
    interaction->UiCanvasToggle(false);
    Press("Tab");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    interaction->UiCanvasToggle(true);
    Press("Tab");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Inventory);
    // The text must match the logged one letter for letter, spelling included.
    EXPECT_TRUE(log.Contains("INVENTORY RPESSED"));
}

TEST_F(PlayerStatesTest, MenuKeyOpensAndClosesThePauseMenuGraphSendingMenuOffTwice) {
    // Made before Begin so that the machine already has its graph owner when it starts.
    GraphOwner& menu = MakeMenu();
    Begin();
    GameObject* panel = GameObject::Find("PausedPanel");
    ASSERT_NE(panel, nullptr);
    Press("Escape");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Menu);
    EXPECT_TRUE(menu.isRunning());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(log.Contains("@@@@@@ START BEHAVIOR"));
    EXPECT_FALSE(body->mouseLook.LockCursor);

    Press("Escape");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    EXPECT_FALSE(panel->activeSelf());
    // The pause graph also tells the settings page to close whenever it closes; only the menu's own events count.
    std::vector<std::string> menuSwitches;
    // rfind with position 0 can match only at the start, which makes it a prefix test: "MenuOn"
    // stays and a name with "Menu" further on is dropped.
    for (const std::string& event : menuEvents.events)
        if (event.rfind("Menu", 0) == 0) menuSwitches.push_back(event);
    // One opening and one closing press: the closing one sends MenuOff twice. The graph must bear
    // the repeat, and the panel stays hidden.
    EXPECT_EQ(menuSwitches, (std::vector<std::string>{"MenuOn", "MenuOff", "MenuOff"}));
    EXPECT_TRUE(body->mouseLook.LockCursor);
    EXPECT_TRUE(body->canMove);
}

TEST_F(PlayerStatesTest, SurvivalStatsKeepRunningOnTheInventoryScreenAndStopInCutscenes) {
    Begin();
    states->ChangeState(PlayerStates::States::Cutscene);
    EXPECT_TRUE(survival->pauseStats);
    // Inventory starts the stats again by itself; no return to Normal lies between.
    states->ChangeState(PlayerStates::States::Inventory);
    EXPECT_FALSE(survival->pauseStats);
    states->ChangeState(PlayerStates::States::Cutscene);
    // Coming from a cutscene the stats are already stopped, and the menu keeps them so. From
    // Normal, as in the table, they would still be running.
    states->ChangeState(PlayerStates::States::Menu);
    EXPECT_TRUE(survival->pauseStats) << "the menu leaves the stats alone";
}

TEST_F(PlayerStatesTest, HidingSettlesThenActionClimbsOutOnTheSteppedClock) {
    Begin();
    // Mode, capsule height and rustling sound change within this call; only the head and the
    // body's position take time.
    states->Hide(hidePoint, exitPoint, 0.15f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Hiding);
    EXPECT_FLOAT_EQ(capsule->height(), 0.5f);
    EXPECT_TRUE(rustle->isPlaying());

    StepSeconds(0.3f);
    EXPECT_FALSE(states->exitKeyLive());
    StepSeconds(0.3f); // the head is down after 0.5 s; the move into the hiding place runs for 1 s
    EXPECT_NEAR(head->localPosition().y, 0.15f, 1e-3f);
    EXPECT_FALSE(states->exitKeyLive());
    // Brings the total to 1.6 s, past both tweens. Only then may the exit key work, so a player
    // cannot climb out while still moving in.
    StepSeconds(1.0f);
    EXPECT_TRUE(states->exitKeyLive());
    EXPECT_NEAR(player->transform().position().x, 2.0f, 0.05f);
    EXPECT_FALSE(rustle->isPlaying());

    // Drops the events of entering the hiding place, so the list below holds the climb-out alone.
    Journal().clear();
    Press("E");
    EXPECT_TRUE(states->climbingOut());
    EXPECT_FALSE(states->exitKeyLive());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"hideExit"}));
    // The climb takes longer than 1 s, and the mode stays Hiding for as long as it lasts; the step
    // after this one takes the total to 1.6 s.
    StepSeconds(1.0f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Hiding);
    StepSeconds(0.6f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    EXPECT_NEAR(player->transform().position().z, 2.0f, 0.05f);
    EXPECT_FLOAT_EQ(capsule->height(), body->characterControllerHeight);
    EXPECT_EQ(interaction->state(), InteractionSystem::States::CanInteract);
    // In order: the key press raises hideExit, the end of the climb announces Normal while still
    // in Hiding, leaving Hiding raises hideExit again, and Normal's entry raises its own update.
    // Listeners to HideExitEvent must therefore cope with two calls for one climb-out.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"hideExit", "changed:Normal@Hiding", "mobile:Normal@Hiding",
                                                   "hideExit", "mobile:Normal@Normal"}))
        << "a climb-out raises HideExitEvent when it starts and when Hiding is left";
}

TEST_F(PlayerStatesTest, LeavingHidingBeforeSettlingKillsTheTweensAndTheKeyNeverComes) {
    Begin();
    states->Hide(hidePoint, exitPoint, 0.15f);
    StepSeconds(0.3f);
    // At 0.3 s neither the head nor the body has finished settling.
    states->ChangeState(PlayerStates::States::Cutscene);
    StepSeconds(2.0f);
    EXPECT_FALSE(states->exitKeyLive());
    // A tween left alive would have carried the body to x = 2 during the 2 s just played.
    EXPECT_LT(player->transform().position().x, 0.1f);
    Press("E");
    EXPECT_FALSE(states->climbingOut());
}

TEST_F(PlayerStatesTest, ClimbOutInterruptedByAnotherModeNeverAnnouncesNormal) {
    Begin();
    HideAndSettle();
    Press("E");
    // Half a second is well inside the climb, which takes more than 1 s.
    StepSeconds(0.5f);
    states->ChangeState(PlayerStates::States::Cutscene);
    EXPECT_FALSE(states->climbingOut());
    // Long enough for the interrupted climb to have ended. If its ending still fired, it would
    // pull the player out of the cutscene into Normal.
    StepSeconds(2.0f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Cutscene);
}

TEST_F(PlayerStatesTest, StandRefusedAfterHidingCrouchesInstead) {
    GameObject& ceiling = Make("Ceiling");
    // Centred on the exit point, 0.2 thick at a height of 1.5, so its underside is at 1.4: too low
    // to stand up, but with room for a crouched capsule.
    ceiling.transform().SetPosition({0, 1.5f, 2});
    ceiling.AddComponent<BoxCollider>().SetSize({2, 0.2f, 2});
    Begin();
    HideAndSettle();
    Press("E");
    StepSeconds(1.7f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    EXPECT_TRUE(body->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height(), 0.5f * body->characterControllerHeight);

    // Forced out under the bed itself: the same.
    states->ChangeState(PlayerStates::States::Normal);
    // Ends the crouch left over from the first half; otherwise the check at the end would pass
    // without the second exit doing anything.
    body->StandOverride();
    player->transform().SetPosition({0, 0, 2});
    Step();
    // Hiding place and exit are the same point, so the player stays beneath the ceiling
    // throughout.
    states->Hide(exitPoint, exitPoint, 0.15f);
    StepSeconds(1.6f);
    // This mode does not last: it passes on to Normal within the same call, and the headroom check
    // applies on this way out as well.
    states->ChangeState(PlayerStates::States::StandFromHiding);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    EXPECT_TRUE(body->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height(), 0.5f * body->characterControllerHeight);
}

TEST_F(PlayerStatesTest, KeysOfADestroyedMachineDoNothing) {
    Begin();
    // Destroyed while its keys are attached. From here on `states` and `journalStates` point to a
    // destroyed component, so the test looks only at the log.
    world().DestroyImmediate(*states);
    Press("Escape");
    Press("Tab");
    EXPECT_FALSE(log.Contains("Menu Pressed"));
}

// A component, so that it can sit on the player, and a PlayerFollowers, so that the hub can hold
// it. It only counts the stop calls.
class StopCounter final : public Component, public PlayerFollowers {
public:
    void EveryoneStopFollowing() override { ++stops; }
    void EveryonePanic() override {}
    int stops = 0;
};

TEST_F(PlayerStatesTest, PhotoModeKeysNeedAnUnlockedManager) {
    Begin();
    Press("P");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal) << "no photo mode in the scene";
    // Added after Begin, so the key has to look for photo mode when it is pressed, not once at
    // start.
    FakePhotoMode& photo = Make("PhotoMode").AddComponent<FakePhotoMode>();
    Press("P");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal) << "still locked";
    photo.isUnlocked = true;
    Journal().clear();
    Press("P");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::PhotoMode);
    Press("P");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    // The manager is told once on opening, with true, and once on closing, with false. The refused
    // presses before that must not appear here.
    EXPECT_EQ(photo.calls, (std::vector<bool>{true, false}));
    // The one entry comes from Normal being entered again; entering PhotoMode raises none.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"mobile:Normal@Normal"})) << "both switches are silent";
}

TEST_F(PlayerStatesTest, TheStoreOverlayPausesOnlyFromNormal) {
    Begin();
    // Swimming keeps the overlay handler attached, so here it is the handler's own mode check that
    // holds the menu back.
    states->ChangeState(PlayerStates::States::Swimming);
    Message::SteamOverlayActivatedEvent.Raise();
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Swimming) << "heard, but only Normal opens the menu";
    states->ChangeState(PlayerStates::States::Cutscene);
    // Cutscene goes further and removes the handler; returning to Normal attaches it again.
    EXPECT_FALSE(Message::SteamOverlayActivatedEvent.HasHandlers());
    states->ChangeState(PlayerStates::States::Normal);
    Message::SteamOverlayActivatedEvent.Raise();
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Menu);
    EXPECT_TRUE(log.Contains("Steam Overlay"));
}

TEST_F(PlayerStatesTest, DialogueSwapsTheMapsOnlyForAGamepad) {
    Begin();
    states->ChangeState(PlayerStates::States::Dialogue);
    EXPECT_TRUE(MapOn("Default"));
    states->ChangeState(PlayerStates::States::Normal);
    input->injected()->ConnectJoystick(0);
    input->injected()->JoystickElement(0, "Y", 1);
    Step();
    // Pressing and releasing over two steps makes the joystick the last active controller while
    // leaving no button held for the dialogue.
    input->injected()->JoystickElement(0, "Y", 0);
    Step();
    ASSERT_EQ(input->lastActiveController().type, ControllerType::Joystick);
    states->ChangeState(PlayerStates::States::Dialogue);
    // Maps are kept per controller, so the joystick's are asked for by its id, 0.
    EXPECT_FALSE(input->player().IsMapEnabled(ControllerType::Joystick, 0, "Default"));
    EXPECT_TRUE(input->player().IsMapEnabled(ControllerType::Joystick, 0, "Menu"));
    states->ChangeState(PlayerStates::States::Normal);
    EXPECT_TRUE(input->player().IsMapEnabled(ControllerType::Joystick, 0, "Default"));
    EXPECT_FALSE(input->player().IsMapEnabled(ControllerType::Joystick, 0, "Menu"));
}

TEST_F(PlayerStatesTest, HidingSendsTheFollowersAwayAndIsRequestedThroughTheHub) {
    StopCounter& followers = player->AddComponent<StopCounter>();
    refs->followerSystem = &followers;
    Begin();
    // The event carries the same three values as a direct Hide call; 0.2 must replace the head
    // height of 0.15 set by the fixture.
    Message::HideEnterEvent.Raise(hidePoint, exitPoint, 0.2f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Hiding);
    EXPECT_FLOAT_EQ(states->headHeight, 0.2f);
    EXPECT_EQ(followers.stops, 1);
    EXPECT_TRUE(log.Contains("Change State: Hiding"));
}

} // namespace
} // namespace nh::test
