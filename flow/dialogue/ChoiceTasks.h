#pragma once

#include <memory>
#include <string>
#include <vector>

#include "characters/victims/VictimStates.h"
#include "core/hub/Event.h"
#include "engine/graph/Value.h"
#include "flow/dialogue/DialogueData.h"
#include "flow/dialogue/SayWaitInputBase.h"

namespace nh {
class GameObject;
}

class VictimBindData;

namespace GraphTasks {

// A line offered with two or three answers. It frees the cursor for the answer buttons and does not end
// by itself: the graph leaves it through CheckDialogueChoice conditions, and stopping locks the cursor.
class Choice : public SayWaitInputBase {
public:
    nh::Param<std::string> CharacterName;
    nh::Param<std::string> CharacterNameGUID;
    nh::Param<nh::Statement> statement{nh::Statement{"This is a dialogue text...", {}, {}, {}}};
    nh::Param<nh::Value::List> Choices;     // readable answers (strings)
    nh::Param<nh::Value::List> ChoicesGUID; // their localization GUIDs

    // The answers the dialogue box is sent: the GUIDs when there are any, else the readable texts.
    std::vector<std::string> Answers() const;
    std::string Summary() const;

protected:
    void OnExecute() override;
    void EventSayDialogue(const std::string& speakerGuid, const nh::Statement& statement) override;
    void InputEnd() override;
    void OnStop(bool interrupted) override;
};

// True once for each answer numbered ChoiceNumber made in the dialogue box.
//
// It listens from its first enabling to the scene's end, once however often it is enabled, and forgets
// an answer made before it was enabled, so an answer from an earlier conversation never satisfies a
// later choice.
class CheckDialogueChoice : public nh::ConditionTask {
public:
    nh::Param<int> ChoiceNumber{0};
    bool solved = false;

    std::string Summary() const;

protected:
    void OnEnable() override;
    bool OnCheck() override;

private:
    void OnChoiceMade(int answer);
    void OnSceneDestroy();
    Subscription choiceMade_, sceneDestroy_;
};

// Plays one of a captive's pools, chosen at random among those its dialogue state allows, one line per
// confirm press (or per voice, stepping by audio). A give-item line hands the captive's item over and
// ends the sequence; the pool's dialogue-state change applies at either end.
//
// A captive (an object with a VictimBindData) is chosen for and changed in its own DialogueState and
// hands its item over through Message::FpsDialogue::NPCGiveItem; another speaker keeps its state in the
// variable VictimState is bound to and gets the event "GiveItem" on its graphs.
class SayDialogue_FromPool : public SayWaitInputBase {
public:
    static constexpr const char* GiveItemEvent = "GiveItem";

    nh::Param<nh::Ref<nh::GameObject>> victim;
    nh::Param<VictimDialogueStates> VictimState{VictimDialogueStates::InCage};
    nh::Param<std::string> victimNameGUID;
    nh::Param<nh::Value::List> pool; // of dialogue pools

    int selectedSequence = 0;
    int currentDialogue = 0;
    std::vector<std::shared_ptr<const DialoguePool>> eligible;
    std::string newSpeaker;

    // The pools of `pool` that may be played in `state`, in list order.
    static std::vector<std::shared_ptr<const DialoguePool>> EligiblePools(const nh::Value::List& pools,
                                                                          VictimDialogueStates state);

protected:
    void OnExecute() override;
    void ActorTalking() override;
    void endDialogueInput() override;
    void VoiceEnded() override;

    void SetupDialogue();
    std::string GetSpeaker(const DialogueContainer& line) const;
    void EndCurrentDialogue();

private:
    const DialoguePool* selected() const;
    // The VictimBindData on `victim`, when it is a captive.
    VictimBindData* BoundCaptive() const;
    VictimDialogueStates CurrentState() const;
    void ApplyStateChange();
    void GiveItem();
};

// Hides the dialogue box.
class DialogueOff : public nh::ActionTask {
protected:
    void OnExecute() override;
};

} // namespace GraphTasks
