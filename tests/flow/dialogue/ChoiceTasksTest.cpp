/*
 * Tests the graph tasks that say lines from a dialogue pool, offer a choice, wait for an answer
 * and hide the dialogue box. The fixture puts a DialogueState variable on a blackboard, and
 * FromPool binds a task to it. A test ticks the task, moves it on with frames or key presses, then
 * compares the recorded hub events, the task's status and the dialogue state. The first Tick both
 * picks the pool and says its opening line, so results can be read straight after it.
 */
#include <gtest/gtest.h>

#include <map>

#include "characters/victims/VictimBindData.h"
#include "core/hub/Message.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/StateMachineGraph.h"
#include "flow/dialogue/ChoiceTasks.h"
#include "tests/flow/dialogue/DialogueFixture.h"

namespace nh::test {
namespace {

using namespace GraphTasks;

// An empty `required` list makes the pool eligible in any state. `to` matters only when `change`
// is set, and is then written when the pool has run to its end.
std::shared_ptr<DialoguePool> Pool(std::vector<VictimDialogueStates> required, std::vector<DialogueContainer> lines,
                                   bool change = false, VictimDialogueStates to = VictimDialogueStates::InCage) {
    auto pool = std::make_shared<DialoguePool>();
    pool->RequiredStates = std::move(required);
    pool->Sequence = std::move(lines);
    pool->ChangeDialogueStateAtEnd = change;
    pool->ChangeDialogueState = to;
    return pool;
}

// The text itself is the same for each line, so tests tell lines apart by `textGuid`, which is
// what the say event carries. `customGuid` is used only with the Custom speaker.
DialogueContainer Spoken(std::string textGuid, DialogueSpeaker speaker = DialogueSpeaker::Victim,
                         std::string customGuid = {}) {
    DialogueContainer line;
    line.speaker = speaker;
    line.CustomNameGUID = std::move(customGuid);
    line.statement = Statement{"text", std::move(textGuid), {}, {}};
    return line;
}

// The line carries no statement: reaching it hands the item over and says nothing.
DialogueContainer GiveItemLine() {
    DialogueContainer line;
    line.GiveItem = true;
    return line;
}

// Wraps a pool as a graph value, so that several can go into the list literal the task's `pool`
// parameter takes.
Value PoolValue(const std::shared_ptr<DialoguePool>& pool) {
    return Value(ResourceValue{"dialogue pool", pool->name, pool});
}

// The captive's own graph, which hears "GiveItem", and its blackboard holding its dialogue state.
class ChoiceTasksTest : public DialogueFixture {
protected:
    ChoiceTasksTest() {
        // The owner's blackboard is used if it has one, and one is added only otherwise. The
        // task's context, the bound variable and State() then share one board, so a state the task
        // writes is the one the tests read.
        board = speaker->GetComponent<GraphOwner>()->blackboard.Get();
        if (!board) board = &speaker->AddComponent<Blackboard>();
        board->Add("DialogueState", VarType{VarKind::Enum, VarKind::None, "VictimDialogueStates"},
                   Value(EnumValue{"VictimDialogueStates", 0}));
        context.blackboard = board;
    }

    // Returns a task that is ready for its first Tick, with the fixture's speaker as the victim. A
    // test may set another victim before ticking. The given state goes on the board, and a victim
    // that has its own VictimBindData is judged by that instead.
    std::unique_ptr<SayDialogue_FromPool> FromPool(std::vector<std::shared_ptr<DialoguePool>> pools,
                                                   VictimDialogueStates state) {
        auto task = Task<SayDialogue_FromPool>();
        Value::List list;
        for (auto& pool : pools) list.push_back(PoolValue(pool));
        task->pool.SetLiteral(list);
        task->victimNameGUID.SetLiteral("victim-name");
        task->victim.SetLiteral(speaker);
        task->AudioSource.SetLiteral(voice);
        task->TalkingActor.SetLiteral(&speaker->transform());
        SetState(state);
        task->VictimState.Bind("DialogueState");
        task->VictimState.Attach(board);
        return task;
    }
    void SetState(VictimDialogueStates state) {
        board->SetValue("DialogueState", Value(EnumValue{"VictimDialogueStates", int(state)}));
    }
    VictimDialogueStates State() const { return board->Get<VictimDialogueStates>("DialogueState"); }

    Blackboard* board = nullptr;
};

TEST_F(ChoiceTasksTest, ThePoolIsChosenAtRandomAmongThoseTheDialogueStateAllows) {
    auto a = Pool({}, {Spoken("a")});
    auto b = Pool({VictimDialogueStates::InCage}, {Spoken("b")});
    auto c = Pool({VictimDialogueStates::MainSafe, VictimDialogueStates::IdleSafe, VictimDialogueStates::MainSafe},
                  {Spoken("c")});
    std::map<std::string, int> chosen;
    // With two eligible pools, 200 runs give each about 100 picks. The limit of 60 lies so far
    // below that chance alone will hardly ever break it, yet a choice that favours one pool
    // strongly would.
    for (int run = 0; run < 200; ++run) {
        // Lines add up over the whole test, so the list is emptied for said[0] to be this run's
        // line.
        said.clear();
        auto task = FromPool({a, b, c}, VictimDialogueStates::MainSafe);
        task->Tick();
        ASSERT_EQ(said.size(), 1u);
        ++chosen[said[0].second];
        EXPECT_EQ(task->eligible.size(), 2u) << "a pool listing its state twice counts once";
        task->Interrupt();
    }
    EXPECT_EQ(chosen.count("b"), 0u);
    EXPECT_GT(chosen["a"], 60);
    EXPECT_GT(chosen["c"], 60);
}

TEST_F(ChoiceTasksTest, WithNoEligiblePoolTheTaskEndsAtOnceAndTheStateStays) {
    // The pool asks for a change to MainSafe at its end, so a state still at TradeSuccess shows
    // that a pool that wasn't chosen applies nothing.
    auto task = FromPool({Pool({VictimDialogueStates::InCage}, {Spoken("b")}, true, VictimDialogueStates::MainSafe)},
                         VictimDialogueStates::TradeSuccess);
    task->Tick();
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(State(), VictimDialogueStates::TradeSuccess);
}

TEST_F(ChoiceTasksTest, AGiveItemFirstLineHandsTheItemOverAndChangesTheStateWithoutALine) {
    GameObject& captive = Make("Captive");
    // This captive has a graph of its own that leaves "Caged" only on the GiveItem event, so its
    // current state's name shows whether the event arrived.
    GraphOwner& graphs = captive.AddComponent<GraphOwner>();
    GraphLoadResult loaded =
        LoadGraphText(R"({"version": 1, "type": "StateMachine", "name": "Captive", "start": "Caged",
        "states": [{"name": "Caged", "transitions": [{"to": "Giving", "event": "GiveItem"}]}, {"name": "Giving"}]})",
                      "Captive.json");
    ASSERT_TRUE(loaded.errors.empty());
    graphs.SetGraph(std::move(loaded.graph));
    graphs.StartGraph();
    // Gives the graph a frame in its start state before the task sends the event.
    Step(Frame);
    // The spoken line comes after the item line and must not be said: the task ends at the item
    // line and still applies the pool's state.
    auto task = FromPool({Pool({}, {GiveItemLine(), Spoken("never")}, true, VictimDialogueStates::TradeSuccess)},
                         VictimDialogueStates::InCage);
    task->victim.SetLiteral(&captive);
    task->Tick();
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(State(), VictimDialogueStates::TradeSuccess);
    EXPECT_EQ(graphs.graph()->currentStateName(), "Giving");
}

// A captive keeps its dialogue state in its VictimBindData: the pool is chosen by that state, the change
// is written there, and its item is asked for through the hub, naming it.
TEST_F(ChoiceTasksTest, ACaptiveIsChosenForByItsOwnStateWrittenThereAndNamedInTheGiveRequest) {
    GameObject& captive = Make("Victim_Ada");
    auto& bound = captive.AddComponent<VictimBindData>();
    bound.DialogueState = VictimDialogueStates::JustFreed;
    // Declared before the subscription that points to it, so that the subscription is destroyed
    // first.
    struct Listener {
        std::vector<VictimBindData*> asked;
        void OnGive(VictimBindData* v) { asked.push_back(v); }
    } listener;
    Subscription give = Message::FpsDialogue::NPCGiveItem.Subscribe(&listener, &Listener::OnGive);
    auto caged = Pool({VictimDialogueStates::InCage}, {Spoken("caged")});
    // The item line comes second here, so confirming "freed" reaches it, and the same press ends
    // the pool and writes its state.
    auto freed = Pool({VictimDialogueStates::JustFreed}, {Spoken("freed"), GiveItemLine()}, true,
                      VictimDialogueStates::Sneaking);
    auto task = FromPool({caged, freed}, VictimDialogueStates::InCage); // the variable says InCage
    task->victim.SetLiteral(&captive);
    task->Tick();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].second, "freed");
    // Lets the line's first frame pass, because a press in that frame is ignored.
    Frames(*task, 1);
    Press(*task, "E");
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_EQ(listener.asked, std::vector<VictimBindData*>{&bound});
    EXPECT_EQ(bound.DialogueState, VictimDialogueStates::Sneaking);
}

TEST_F(ChoiceTasksTest, AThreeLinePoolAdvancesOnThreePressesAndAppliesItsStateAtTheEnd) {
    auto task = FromPool({Pool({}, {Spoken("one"), Spoken("two", DialogueSpeaker::Player), Spoken("three")}, true,
                               VictimDialogueStates::MainSafe)},
                         VictimDialogueStates::InCage);
    keys().KeyDown("E"); // pressed in the frame the conversation starts
    Step(Frame);
    task->Tick();
    Frames(*task, 1);
    // The key has to come up first, or the next Press could not produce a new key-down.
    keys().KeyUp("E");
    ASSERT_EQ(said.size(), 1u) << "a press in the line's first frame does nothing";
    EXPECT_EQ(said[0], (std::pair<std::string, std::string>{"victim-name", "one"}));
    EXPECT_TRUE(actor->isTalking());
    Press(*task, "E");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].first, PlayerSpeakerGuid);
    EXPECT_FALSE(actor->isTalking()) << "the player's line moves no mouth";
    // Enter is bound to UISubmit and not to Action, and must move the dialogue on just the same.
    Press(*task, "Enter");
    EXPECT_EQ(said.size(), 3u);
    // The third line has been said but not yet confirmed, so the pool's state isn't applied yet.
    EXPECT_EQ(State(), VictimDialogueStates::InCage);
    Press(*task, "E");
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_EQ(State(), VictimDialogueStates::MainSafe);
}

TEST_F(ChoiceTasksTest, ACustomLineAnnouncesItsOwnNameAlsoAfterPoolsThatWereNotEligible) {
    // The pool that isn't eligible comes first and has another custom name, so a name taken by
    // position in the list would come out as "other-name".
    auto skipped = Pool({VictimDialogueStates::InCage}, {Spoken("skipped", DialogueSpeaker::Custom, "other-name")});
    auto custom = Pool({VictimDialogueStates::Sneaking}, {Spoken("custom", DialogueSpeaker::Custom, "guard-name")});
    auto task = FromPool({skipped, custom}, VictimDialogueStates::Sneaking);
    task->Tick();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], (std::pair<std::string, std::string>{"guard-name", "custom"}));
}

TEST_F(ChoiceTasksTest, SteppingByAudioPlaysEveryLineOfThePoolOneVoiceEach) {
    auto first = Spoken("one");
    first.statement.voiceClip = "Test/Short";
    auto second = Spoken("two");
    second.statement.voiceClip = "Test/Short";
    auto task =
        FromPool({Pool({}, {first, second}, true, VictimDialogueStates::IdleSafe)}, VictimDialogueStates::InCage);
    task->AutoStepByAudio.SetLiteral(true);
    task->Tick();
    // The short voice lasts 0.3 s and twelve frames 0.4 s, so the first voice is over and the
    // second line has begun. After twelve more, 0.8 s in all, both voices are over. No key is
    // pressed.
    Frames(*task, 12);
    EXPECT_EQ(said.size(), 2u);
    Frames(*task, 12);
    EXPECT_EQ(task->status(), Status::Success);
    EXPECT_EQ(State(), VictimDialogueStates::IdleSafe);
}

TEST_F(ChoiceTasksTest, AChoiceOffersItsAnswerGuidsOrElseItsTextsAndFreesTheCursorUntilItStops) {
    std::vector<bool> locks;
    struct Locks {
        std::vector<bool>* out;
        void On(bool lock) { out->push_back(lock); }
    } recorder{&locks};
    // Hears the mouse lock being toggled: false when the choice opens and true when it stops.
    Subscription lockSeen = Message::MouseLockToggleEvent.Subscribe(&recorder, &Locks::On);

    auto choice = Task<Choice>();
    choice->CharacterNameGUID.SetLiteral("victim-name");
    choice->statement.SetLiteral(Line("question"));
    choice->Choices.SetLiteral(Value::List{Value(std::string("Yes")), Value(std::string("No"))});
    choice->Tick();
    // No answer GUIDs have been set yet, so the plain texts are offered.
    EXPECT_EQ(offered, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(locks, std::vector<bool>{false});
    // Sixty frames are two seconds with no answer given.
    Frames(*choice, 60);
    EXPECT_TRUE(choice->isRunning()) << "a choice never ends by itself";
    choice->Interrupt();
    EXPECT_EQ(locks, (std::vector<bool>{false, true}));

    choice->ChoicesGUID.SetLiteral(
        Value::List{Value(std::string("yes-guid")), Value(std::string("no-guid")), Value(std::string("later-guid"))});
    // Ticking after Interrupt starts the choice afresh. Three GUIDs are set against two texts, and
    // the offer follows the GUIDs while the summary still numbers the texts.
    choice->Tick();
    EXPECT_EQ(offered, (std::vector<std::string>{"yes-guid", "no-guid", "later-guid"}));
    EXPECT_EQ(choice->Summary(), "<b>CHOICE</b><i>' A line '</i>\n<b>0.</b> Yes\n<b>1.</b> No");
}

TEST_F(ChoiceTasksTest, CheckDialogueChoiceAnswersOnceForEachMatchingChoiceAndForgetsAnswersFromBefore) {
    // Task() has already enabled the condition, so it is listening before the first answer is
    // raised.
    auto check = Task<CheckDialogueChoice>();
    check->ChoiceNumber.SetLiteral(1);
    EXPECT_FALSE(check->Check());
    Message::FpsDialogue::ChoiceMadeEvent.Raise(0);
    // Answer 0 isn't the number waited for, so it must not count. Answer 1 does, and the Check
    // that reports it also uses it up.
    EXPECT_FALSE(check->Check());
    Message::FpsDialogue::ChoiceMadeEvent.Raise(1);
    EXPECT_TRUE(check->Check());
    EXPECT_FALSE(check->Check()) << "reported once";

    check->Disable();
    // Raised while the condition is disabled, so it must be neither heard now nor reported once it
    // is enabled again.
    Message::FpsDialogue::ChoiceMadeEvent.Raise(1);
    check->Enable();
    check->Enable();
    EXPECT_FALSE(check->Check()) << "an answer from an earlier conversation does not count";
    Message::FpsDialogue::ChoiceMadeEvent.Raise(1);
    EXPECT_TRUE(check->Check());
    EXPECT_FALSE(check->Check()) << "enabled twice, it still listens once";
    EXPECT_EQ(check->Summary(), "Choice <b>1</b>");

    // Disable isn't called here: the event alone must end the listening.
    Message::SceneDestroyEvent.Raise();
    Message::FpsDialogue::ChoiceMadeEvent.Raise(1);
    EXPECT_FALSE(check->Check()) << "the scene's end stops its listening";
}

TEST_F(ChoiceTasksTest, DialogueOffHidesTheBox) {
    auto off = Task<DialogueOff>();
    // One tick is enough: the task raises the toggle with false and succeeds at once.
    off->Tick();
    EXPECT_EQ(off->status(), Status::Success);
    EXPECT_EQ(toggles, std::vector<bool>{false});
}

} // namespace
} // namespace nh::test
