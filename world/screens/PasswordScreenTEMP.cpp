/*
 * Lets the player spell a password with a few keys and compares it with ValidPassword. Update
 * turns input into calls that edit PasswordInput, whose last character is the candidate, and
 * CharacterIndex, the candidate's place in validCharacters. A routine launched in Start redraws
 * InputText from PasswordInput by turns, so the editing methods do not write to the screen
 * themselves. A submission either raises CompleteEvent or adds a line to the two failure labels
 * and starts the entry over.
 */
#include "world/screens/PasswordScreenTEMP.h"

#include <algorithm>
#include <cctype>

#include "core/toolkit/Delay.h"
#include "engine/base/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Graphic.h"

namespace Computer {

NH_REGISTER(PasswordScreenTEMP, "PasswordScreenTEMP")
    .Field("InputText", &PasswordScreenTEMP::InputText)
    .Field("FailedLabel", &PasswordScreenTEMP::FailedLabel)
    .Field("FailedPassword", &PasswordScreenTEMP::FailedPassword)
    .Field("CharacterIndex", &PasswordScreenTEMP::CharacterIndex)
    .Field("PasswordInput", &PasswordScreenTEMP::PasswordInput)
    .Field("ValidPassword", &PasswordScreenTEMP::ValidPassword)
    .Field("validCharacters", &PasswordScreenTEMP::validCharacters)
    .Field("passwordWrite", &PasswordScreenTEMP::passwordWrite)
    .Field("invalidWrite", &PasswordScreenTEMP::invalidWrite)
    .Field("newLine", &PasswordScreenTEMP::newLine)
    .Field("CompleteEvent", &PasswordScreenTEMP::CompleteEvent)
    .Op("LockInCharacter", &PasswordScreenTEMP::LockInCharacter)
    .Op("Backspace", &PasswordScreenTEMP::Backspace)
    .Op("CheckPassword", &PasswordScreenTEMP::CheckPassword)
    .Op("NextCharacter", &PasswordScreenTEMP::NextCharacter);

PasswordScreenTEMP::PasswordScreenTEMP() {
    // The order gives 37 entries: "_" at index 0, A to Z at 1 to 26, 1 to 9 at 27 to 35 and 0 at
    // 36. CheckPassword counts on "_" being first when it resets the entry and the index together.
    validCharacters.emplace_back("_");
    for (char c = 'A'; c <= 'Z'; ++c) validCharacters.emplace_back(1, c);
    for (char c = '1'; c <= '9'; ++c) validCharacters.emplace_back(1, c);
    validCharacters.emplace_back("0");
}

namespace {

// The entry and the entry less its candidate, by turns, every 0.1 s.
nh::Routine BlinkEntry(nh::Ref<PasswordScreenTEMP> screen) {
    while (true) {
        if (PasswordScreenTEMP* s = screen.Get())
            if (nh::Text* t = s->InputText.Get()) t->text = s->PasswordInput;
        co_await nh::WaitSeconds(0.1f);
        // With "AB" entered the label alternates between "AB" and "A", so the B seems to blink.
        if (PasswordScreenTEMP* s = screen.Get())
            if (nh::Text* t = s->InputText.Get()) t->text = PasswordScreenTEMP::trimLastChar(s->PasswordInput);
        co_await nh::WaitSeconds(0.1f);
    }
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because this form of std::equal would read past the end of a
    // shorter b. The casts matter because toupper is undefined for negative char values other than
    // EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

void PasswordScreenTEMP::Start() {
    delay = GetComponent<Delay>();
    blinkRoutine_ = nh::Scheduler::RunLinked(BlinkEntry(nh::Ref<PasswordScreenTEMP>(this)), *this);
}

void PasswordScreenTEMP::OnDestroy() { nh::Scheduler::Kill(blinkRoutine_); }

void PasswordScreenTEMP::Update() {
    nh::InputSystem& input = nh::InputSystem::Of(world());
    // The shared delayed-call service unless the screen carries its own (the service keeps its object
    // across scene loads, so a screen inside a scene leaves it to the service).
    Delay* winder = delay.Get();
    if (!winder) winder = &*Delay::i;
    // A held key steps again once the 0.15 s delay has run out, and W wins when both are held. A
    // frame that scrolls skips the Space test, while Backspace and the mouse button are tested in
    // every frame.
    if (input.GetKey("W") && !LetterScrollDelay.isRunning()) {
        NextCharacter(true);
        winder->WindDown(LetterScrollDelay, 0.15f);
    } else if (input.GetKey("S") && !LetterScrollDelay.isRunning()) {
        NextCharacter(false);
        winder->WindDown(LetterScrollDelay, 0.15f);
    } else if (input.GetKeyDown("Space")) {
        LockInCharacter();
    }
    if (input.GetKeyDown("Backspace")) Backspace();
    if (input.GetMouseButtonDown(0)) CheckPassword();
}

void PasswordScreenTEMP::NextCharacter(bool forwardBackward) {
    if (validCharacters.empty()) return;
    // The old candidate is removed first, so a step replaces it: "AB" with the index on B becomes
    // "AC" going forward.
    PasswordInput = trimLastChar(PasswordInput);
    const int count = static_cast<int>(validCharacters.size());
    // Both directions wrap around. Adding count before stepping back keeps the remainder from
    // going negative: with 37 entries, back from 0 gives 36 % 37 = 36, and forward from 36 gives
    // 0.
    CharacterIndex = forwardBackward ? (CharacterIndex + 1) % count : (CharacterIndex + count - 1) % count;
    PasswordInput += validCharacters[static_cast<size_t>(CharacterIndex)];
}

void PasswordScreenTEMP::LockInCharacter() {
    if (CharacterIndex < 0 || static_cast<size_t>(CharacterIndex) >= validCharacters.size()) return;
    // The candidate is already in the entry, so adding it once more fixes the first copy and makes
    // the second the new candidate: "AB" becomes "ABB".
    PasswordInput += validCharacters[static_cast<size_t>(CharacterIndex)];
}

void PasswordScreenTEMP::Backspace() { PasswordInput = trimLastChar(PasswordInput); }

std::string PasswordScreenTEMP::trimLastChar(const std::string& text) {
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

void PasswordScreenTEMP::CheckPassword() {
    // The candidate counts as part of the entry, so the last character must be picked but not
    // locked in: a further Space would make the entry one character too long.
    if (EqualsIgnoringCase(PasswordInput, ValidPassword)) {
        nh::Log::Info("COMPLETE");
        CompleteEvent.Invoke();
        return;
    }
    nh::Text* label = FailedLabel.Get();
    nh::Text* invalid = FailedPassword.Get();
    // FailedLabel decides for both labels: the first failure goes in without a line break and
    // later ones start a new line, which keeps the two columns in step.
    if (label && label->text.empty()) {
        label->text += passwordWrite;
        if (invalid) invalid->text += invalidWrite;
    } else {
        if (label) label->text += newLine + passwordWrite;
        if (invalid) invalid->text += newLine + invalidWrite;
    }
    PasswordInput = "_";
    CharacterIndex = 0;
}

} // namespace Computer
