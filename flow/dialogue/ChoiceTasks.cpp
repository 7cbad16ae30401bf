/*
 * Graph tasks for dialogue that offers answers or draws its lines from pools. Choice raises a line
 * together with its answers, and CheckDialogueChoice waits for the event that carries the chosen
 * number. SayDialogue_FromPool picks one eligible pool at random and steps through its sequence:
 * SetupDialogue starts a line, and EndCurrentDialogue moves to the next or ends the action. The
 * captive's dialogue state decides which pools are eligible, and a finished pool may change that
 * state for the next run.
 */
#include "flow/dialogue/ChoiceTasks.h"

#include "characters/victims/VictimBindData.h"
#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace GraphTasks {
namespace {

// Entries that are not strings are skipped and later ones move up: a list of "a", 3, "b" gives "b"
// index 1.
std::vector<std::string> Strings(const nh::Value::List& list) {
    std::vector<std::string> out;
    for (const nh::Value& value : list)
        if (const std::string* text = value.As<std::string>()) out.push_back(*text);
    return out;
}

} // namespace

// The two lists are never mixed: a single GUID is enough for the plain Choices to be ignored.
std::vector<std::string> Choice::Answers() const {
    std::vector<std::string> guids = Strings(ChoicesGUID.value());
    return guids.empty() ? Strings(Choices.value()) : guids;
}

void Choice::OnExecute() {
    const std::string speaker = CharacterNameGUID.value();
    actorTalk = SpeakerMovesMouth(speaker);
    sayDialogue(speaker, statement.value());
    ActorTalking();
}

void Choice::EventSayDialogue(const std::string& speakerGuid, const nh::Statement& line) {
    Message::FpsDialogue::ChoiceDialogueEvent.Raise(speakerGuid, line.textGuid, Answers());
}

void Choice::InputEnd() { Message::MouseLockToggleEvent.Raise(false); }

// Undoes InputEnd by raising the same event with the opposite value. The flag is ignored, so the
// clean-up is the same however the action stops.
void Choice::OnStop(bool) {
    StopListening();
    StopAudio();
    Message::MouseLockToggleEvent.Raise(true);
}

std::string Choice::Summary() const {
    const std::vector<std::string> answers = Strings(Choices.value());
    // The first two answers always get a row, blank when missing, whereas the third gets one only
    // if it exists. Further answers are not shown.
    auto answer = [&](size_t i) { return i < answers.size() ? answers[i] : std::string(); };
    std::string third = answers.size() > 2 ? "\n   <b>2.</b> " + answers[2] : std::string();
    return "<b>CHOICE</b><i>' " + statement.value().text + " '</i>\n<b>0.</b> " + answer(0) + "\n<b>1.</b> " +
           answer(1) + third;
}

// An old answer is forgotten on each enable, but the subscription is kept until the scene is
// destroyed, so enabling again must not subscribe a second time.
void CheckDialogueChoice::OnEnable() {
    solved = false;
    if (choiceMade_.active()) return;
    choiceMade_ = Message::FpsDialogue::ChoiceMadeEvent.Subscribe(this, &CheckDialogueChoice::OnChoiceMade);
    sceneDestroy_ = Message::SceneDestroyEvent.Subscribe(this, &CheckDialogueChoice::OnSceneDestroy);
}

void CheckDialogueChoice::OnChoiceMade(int answer) {
    if (answer == ChoiceNumber.value()) solved = true;
}

void CheckDialogueChoice::OnSceneDestroy() {
    choiceMade_.Reset();
    sceneDestroy_.Reset();
}

// Reading the result uses it up: one matching answer gives true once, then false until another
// match arrives.
bool CheckDialogueChoice::OnCheck() {
    if (!solved) return false;
    solved = false;
    return true;
}

std::string CheckDialogueChoice::Summary() const {
    return "Choice <b>" + std::to_string(ChoiceNumber.value()) + "</b>";
}

std::vector<std::shared_ptr<const DialoguePool>> SayDialogue_FromPool::EligiblePools(const nh::Value::List& pools,
                                                                                     VictimDialogueStates state) {
    std::vector<std::shared_ptr<const DialoguePool>> out;
    for (const nh::Value& value : pools) {
        const nh::ResourceValue* resource = value.As<nh::ResourceValue>();
        if (!resource || !resource->resource) continue;
        // The cast is unchecked and relies on the list holding only dialogue pools, which is the
        // resource kind declared for this parameter at registration.
        auto candidate = std::static_pointer_cast<const DialoguePool>(resource->resource);
        if (candidate->EligibleIn(state)) out.push_back(std::move(candidate));
    }
    return out;
}

// The pointer is owned by the eligible list, so it must not be kept past the next OnExecute, which
// replaces that list.
const DialoguePool* SayDialogue_FromPool::selected() const {
    return selectedSequence >= 0 && size_t(selectedSequence) < eligible.size()
               ? eligible[size_t(selectedSequence)].get()
               : nullptr;
}

void SayDialogue_FromPool::OnExecute() {
    nh::Log::Info("Execute Dialogue Start");
    selectedSequence = 0;
    currentDialogue = 0;
    eligible = EligiblePools(pool.value(), CurrentState());
    nh::Log::Info("Check, before starting. CurrentDialogue: ", currentDialogue, " SelectedSequence: ", selectedSequence,
                  " diaOptions count: ", eligible.size());
    // With no eligible pool the action ends with the same result as a finished sequence, and the
    // dialogue state stays as it was.
    if (eligible.empty()) {
        nh::Log::Info(
            "Could not get *any* sequences from the dialogue pool! Likely the required states were not reached");
        EndAction(true);
        return;
    }
    selectedSequence = nh::Random::Range(0, int(eligible.size()));
    SetupDialogue();
}

// Starts the line at currentDialogue. An index outside the sequence, as with an empty pool, ends
// the action without a state change.
void SayDialogue_FromPool::SetupDialogue() {
    const DialoguePool* chosen = selected();
    if (!chosen || currentDialogue < 0 || size_t(currentDialogue) >= chosen->Sequence.size()) {
        EndAction(true);
        return;
    }
    // endDialogueInput ignores confirm presses while this is false, so a press cannot skip the new
    // line at once.
    canEnd = false;
    const DialogueContainer& line = chosen->Sequence[size_t(currentDialogue)];
    if (line.GiveItem) {
        // The voice and the mouth stop and the state changes before the hand-over: the captive's graph
        // may move on inside it and start a line of its own, which must not be cut off.
        std::shared_ptr<const DialoguePool> keep = eligible[size_t(selectedSequence)];
        // The local share taken above keeps the pool alive even if the hand-over runs this task
        // again and refills the eligible list. A give-item line also ends the sequence without
        // being spoken: in a pool of four with the item at index 1, indexes 2 and 3 are not
        // reached.
        StopAudio();
        StopActor();
        ApplyStateChange();
        GiveItem();
        EndAction(true);
        return;
    }
    newSpeaker = GetSpeaker(line);
    // The global qualifier is needed because the parameter has the same name as the component
    // type. With no actor set, currentActor_ keeps its earlier value.
    if (nh::Transform* actor = TalkingActor.value().Get())
        currentActor_ = nh::Ref<::TalkingActor>(actor->gameObject().GetComponent<::TalkingActor>());
    actorTalk = SpeakerMovesMouth(newSpeaker);
    ActorTalking();
    sayDialogue(newSpeaker, line.statement);
}

std::string SayDialogue_FromPool::GetSpeaker(const DialogueContainer& line) const {
    return SpeakerGuidOf(line, victimNameGUID.value());
}

// Works out the mouth flag again from newSpeaker, which must therefore be set before this is
// called.
void SayDialogue_FromPool::ActorTalking() {
    nh::Log::Info("Actor Talking called");
    actorTalk = SpeakerMovesMouth(newSpeaker);
    SayWaitInputBase::ActorTalking();
}

void SayDialogue_FromPool::endDialogueInput() {
    if (canEnd) EndCurrentDialogue();
}

void SayDialogue_FromPool::VoiceEnded() {
    // Stepping by audio plays the whole sequence, one line per voice, as confirm presses would.
    if (AutoStepByAudio.value()) EndCurrentDialogue();
}

void SayDialogue_FromPool::EndCurrentDialogue() {
    StopAudio();
    StopActor();
    ++currentDialogue;
    const DialoguePool* chosen = selected();
    const int length = chosen ? int(chosen->Sequence.size()) : 0;
    nh::Log::Info("See if we end dialogue. CUrrentDia: ", currentDialogue, " sequence length: ", length);
    // With three lines, finishing index 2 makes currentDialogue 3, which is above 2, so the state
    // change is applied and the action ends. Without a selected pool the length is 0 and it ends
    // at once.
    if (currentDialogue > length - 1) {
        ApplyStateChange();
        EndAction(true);
        return;
    }
    listening_ = false;
    SetupDialogue();
}

// Null both when no captive is set and when it has no VictimBindData; the state functions then
// rely on VictimState alone.
VictimBindData* SayDialogue_FromPool::BoundCaptive() const {
    nh::GameObject* captive = victim.value().Get();
    return captive ? captive->GetComponent<VictimBindData>() : nullptr;
}

VictimDialogueStates SayDialogue_FromPool::CurrentState() const {
    // A captive keeps its own dialogue state; a speaker without one keeps it in the bound variable.
    const VictimBindData* captive = BoundCaptive();
    return captive ? captive->DialogueState : VictimState.value();
}

// The variable is written even when a captive holds the state, so graph nodes reading it see the
// same value. CurrentState prefers the captive's copy.
void SayDialogue_FromPool::ApplyStateChange() {
    const DialoguePool* chosen = selected();
    if (!chosen || !chosen->ChangeDialogueStateAtEnd) return;
    if (VictimBindData* captive = BoundCaptive()) captive->DialogueState = chosen->ChangeDialogueState;
    VictimState.Set(chosen->ChangeDialogueState);
}

void SayDialogue_FromPool::GiveItem() {
    nh::GameObject* captive = victim.value().Get();
    if (!captive) {
        nh::Log::Warning("SayDialogue_FromPool: a give-item line without a captive to give the item");
        return;
    }
    // A captive hears every give request and only the one named reacts, through its dialogue machine.
    if (VictimBindData* bound = captive->GetComponent<VictimBindData>()) {
        // Returning here keeps a bound captive from also getting the graph event below, which is
        // for objects without VictimBindData.
        Message::FpsDialogue::NPCGiveItem.Raise(bound);
        return;
    }
    for (nh::GraphOwner* graphs : captive->GetComponents<nh::GraphOwner>()) graphs->SendEvent(GiveItemEvent);
}

void DialogueOff::OnExecute() {
    Message::FpsDialogue::DialogueUiToggle.Raise(false);
    EndAction(true);
}

NH_REGISTER_TASKS(Choices) {
    const nh::VarType strings{nh::VarKind::List, nh::VarKind::String, ""};
    // The kind name must match the one DialoguePool is registered under as a resource.
    const nh::VarType pools{nh::VarKind::List, nh::VarKind::Resource, "dialogue pool"};
    auto choice = nh::TaskRegistry::Action<Choice>("Choice");
    DeclareLineParams(choice);
    choice.Param("CharacterName", &Choice::CharacterName)
        .Param("CharacterNameGUID", &Choice::CharacterNameGUID)
        .Param("statement", &Choice::statement)
        .Param("Choices", &Choice::Choices, strings)
        .Param("ChoicesGUID", &Choice::ChoicesGUID, strings);
    nh::TaskRegistry::Condition<CheckDialogueChoice>("CheckDialogueChoice")
        .Param("ChoiceNumber", &CheckDialogueChoice::ChoiceNumber);
    auto fromPool = nh::TaskRegistry::Action<SayDialogue_FromPool>("SayDialogue_FromPool");
    DeclareLineParams(fromPool);
    fromPool.Param("victim", &SayDialogue_FromPool::victim)
        .Param("VictimState", &SayDialogue_FromPool::VictimState)
        .Param("victimNameGUID", &SayDialogue_FromPool::victimNameGUID)
        .Param("pool", &SayDialogue_FromPool::pool, pools);
    nh::TaskRegistry::Action<DialogueOff>("DialogueOff");
}

} // namespace GraphTasks
