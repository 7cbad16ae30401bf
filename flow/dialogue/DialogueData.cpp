/*
 * Turns the JSON text of a dialogue pool into a DialoguePool and works out, for a single line, who
 * speaks it and which recording it plays. Load builds the path, reads the file and passes the text
 * to Parse, which fills a local pool through the small Read helpers and hands it over only when
 * the whole document was accepted. The static initializer at the end routes the shared pool cache
 * through Load, so a request to the cache and a direct call follow the same checks.
 */
#include "flow/dialogue/DialogueData.h"

#include <algorithm>

#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER_ENUM(DialogueSpeaker, {"Victim", DialogueSpeaker::Victim}, {"Player", DialogueSpeaker::Player},
                 {"Custom", DialogueSpeaker::Custom});

namespace {

// Accepts a state as a number or as a name. Both error paths rely on Fail not returning, since
// there is no state to give back after it.
VictimDialogueStates ReadState(const nh::JsonReader& value) {
    if (value.IsNumber()) {
        if (auto state = VictimDialogueStateFromNumber(value.Int())) return *state;
        value.Fail("not a dialogue state number");
    }
    const std::string name = value.String();
    if (auto state = VictimDialogueStateFromName(name)) return *state;
    value.Fail(nh::Str("unknown dialogue state \"", name, "\""));
}

DialogueSpeaker ReadSpeaker(const nh::JsonReader& value) {
    // The position of the matched word is cast straight to the enum, so this list must keep the
    // order of the enumerator values: "Player" is at index 1 and DialogueSpeaker::Player is 1.
    return static_cast<DialogueSpeaker>(value.Choice({"Victim", "Player", "Custom"}));
}

nh::Statement ReadStatement(const nh::JsonReader& value) {
    value.OnlyKeys({"text", "textGuid", "voiceClip", "meta"});
    nh::Statement statement;
    statement.text = value.String("text", "");
    statement.textGuid = value.String("textGuid", "");
    statement.voiceClip = value.String("voiceClip", "");
    statement.meta = value.String("meta", "");
    // An empty name is accepted and means a silent line. Any other name later becomes the tail of
    // a path in VoiceClipName, hence the check while the file is being read.
    if (!statement.voiceClip.empty() && !nh::Resources::IsSafeRelativePath(statement.voiceClip))
        value.FailAt("voiceClip", "the voice name leaves the resource folder");
    return statement;
}

} // namespace

bool DialoguePool::EligibleIn(VictimDialogueStates state) const {
    return RequiredStates.empty() ||
           std::find(RequiredStates.begin(), RequiredStates.end(), state) != RequiredStates.end();
}

bool DialoguePool::Parse(std::string_view text, std::string_view file, DialoguePool& out, std::string& error) {
    DialoguePool pool;
    // The name is not a key of the file. It is carried over from the caller's object because the
    // move at the end replaces that object entirely.
    pool.name = out.name;
    const bool ok = nh::ReadJsonDocument(
        text, file,
        [&](const nh::JsonReader& doc) {
            doc.OnlyKeys({"version", "RequiredStates", "ChangeDialogueStateAtEnd", "ChangeDialogueState", "Sequence"});
            if (doc["version"].Int(1, 1) != 1) doc.FailAt("version", "unsupported version");
            if (auto states = doc.Find("RequiredStates"))
                states->ForEach(
                    [&](size_t, const nh::JsonReader& item) { pool.RequiredStates.push_back(ReadState(item)); });
            pool.ChangeDialogueStateAtEnd = doc.Bool("ChangeDialogueStateAtEnd", false);
            // This key is read even when ChangeDialogueStateAtEnd is false, so an unknown state
            // here rejects the pool either way.
            if (auto state = doc.Find("ChangeDialogueState")) pool.ChangeDialogueState = ReadState(*state);
            const nh::JsonReader sequence = doc["Sequence"];
            if (sequence.Size() == 0) sequence.Fail("a pool needs at least one line");
            sequence.ForEach([&](size_t, const nh::JsonReader& item) {
                item.OnlyKeys({"GiveItem", "speaker", "CustomName", "CustomNameGUID", "statement"});
                DialogueContainer line;
                line.GiveItem = item.Bool("GiveItem", false);
                if (auto speaker = item.Find("speaker")) line.speaker = ReadSpeaker(*speaker);
                line.CustomName = item.String("CustomName", "");
                line.CustomNameGUID = item.String("CustomNameGUID", "");
                // Only a GiveItem line may leave its statement out: {"GiveItem": true} is a
                // complete line, while {"speaker": "Player"} is an error.
                if (auto statement = item.Find("statement"))
                    line.statement = ReadStatement(*statement);
                else if (!line.GiveItem)
                    item.FailAt("statement", "missing: a spoken line needs its statement");
                pool.Sequence.push_back(std::move(line));
            });
        },
        error);
    // On failure the caller's pool is left untouched.
    if (ok) out = std::move(pool);
    return ok;
}

std::shared_ptr<DialoguePool> DialoguePool::Load(std::string_view name, std::string& error) {
    const std::string relative = nh::Str("dialogue/", name, ".pool.json");
    // The check covers the joined path and comes before any file access. A name such as
    // "cell/intro" becomes "dialogue/cell/intro.pool.json".
    if (!nh::Resources::IsSafeRelativePath(relative)) {
        error = nh::Str("dialogue pool name \"", name, "\" leaves the resource folder");
        return nullptr;
    }
    std::string text;
    const std::string path = nh::Resources::FullPath(relative);
    if (!nh::Resources::ReadFile(path, text, error)) return nullptr;
    auto pool = std::make_shared<DialoguePool>();
    // Must be set before Parse, which copies the name from the object it is given.
    pool->name = std::string(name);
    if (!Parse(text, path, *pool, error)) return nullptr;
    return pool;
}

std::string SpeakerGuidOf(const DialogueContainer& line, std::string_view victimNameGuid) {
    switch (line.speaker) {
    case DialogueSpeaker::Player: return std::string(PlayerSpeakerGuid);
    case DialogueSpeaker::Custom: return line.CustomNameGUID;
    // Leaves the switch for the shared return below, which also gives a result for a value outside
    // the enumerators.
    case DialogueSpeaker::Victim: break;
    }
    return std::string(victimNameGuid);
}

bool SpeakerMovesMouth(std::string_view speakerGuid) {
    // An empty GUID matches neither constant and therefore counts as a speaker whose mouth moves.
    return speakerGuid != PlayerSpeakerGuid && speakerGuid != UnanimatedSpeakerGuid;
}

std::string_view VoiceLanguageCode(int languageIndex) { return languageIndex == 1 ? "es" : "en"; }

std::string VoiceClipName(const nh::Statement& statement, int languageIndex) {
    if (statement.voiceClip.empty()) return {};
    // With voiceClip "intro", index 1 gives "voice/es/intro" and index 0 gives "voice/en/intro".
    return nh::Str("voice/", VoiceLanguageCode(languageIndex), "/", statement.voiceClip);
}

namespace {
// The bool exists only so that its initializer runs during static initialization and installs the
// loader.
[[maybe_unused]] const bool poolLoader = [] {
    nh::ResourceCache<DialoguePool>::Shared().SetLoader(
        [](std::string_view name, std::string& error) { return DialoguePool::Load(name, error); });
    return true;
}();
} // namespace
