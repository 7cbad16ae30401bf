#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "characters/victims/VictimStates.h"
#include "engine/graph/Statement.h"
#include "engine/reflect/ResourceKind.h"
#include "flow/decl/DialoguePool.h"

// Who says a line of a pool.
enum class DialogueSpeaker { Victim = 0, Player = 1, Custom = 2 };

// The speaker-name GUIDs every dialogue task shares. A line announced under either moves no mouth.
inline constexpr std::string_view PlayerSpeakerGuid = "15882ed7-610b-4e21-96a9-a33734323ae2";
inline constexpr std::string_view UnanimatedSpeakerGuid = "52276206-201d-4b3e-8d4c-85c23f56672c";

// One line of a pool. A GiveItem line is never spoken: reaching it hands the captive's item over and
// ends the sequence.
struct DialogueContainer {
    bool GiveItem = false;
    DialogueSpeaker speaker = DialogueSpeaker::Victim;
    std::string CustomName; // for authors only; never shown
    std::string CustomNameGUID;
    nh::Statement statement;
};

// One fixed sequence of a captive's lines, with the dialogue states it may be played in. Loaded from
// dialogue/<name>.pool.json and shared by reference: nothing changes it at run time.
class DialoguePool {
public:
    std::string name;
    std::vector<VictimDialogueStates> RequiredStates; // empty: every state
    bool ChangeDialogueStateAtEnd = false;
    VictimDialogueStates ChangeDialogueState = VictimDialogueStates::InCage;
    std::vector<DialogueContainer> Sequence; // at least one line

    // Whether the pool may be chosen in `state`; a pool listing a state twice still counts once.
    bool EligibleIn(VictimDialogueStates state) const;

    // Reads a pool file's text; false with `error` naming the file and the key.
    static bool Parse(std::string_view text, std::string_view file, DialoguePool& out, std::string& error);
    // Reads dialogue/<name>.pool.json under the resource root.
    static std::shared_ptr<DialoguePool> Load(std::string_view name, std::string& error);
};

// The speaker GUID a pool line is announced under: Player gives PlayerSpeakerGuid, Victim the captive's
// name GUID, Custom the line's own CustomNameGUID.
std::string SpeakerGuidOf(const DialogueContainer& line, std::string_view victimNameGuid);

// Exact comparison, as the line tasks make it.
bool SpeakerMovesMouth(std::string_view speakerGuid);

// A line's voice is recorded once per shipped language: the statement names the recording and the clip
// played is audio/voice/<language code>/<name>. Empty for a line without voice.
std::string VoiceClipName(const nh::Statement& statement, int languageIndex);
// The code of a shipped language by its index ("en", "es"); the base language for an unknown index.
std::string_view VoiceLanguageCode(int languageIndex);
