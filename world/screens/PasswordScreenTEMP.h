#pragma once

#include <string>
#include <vector>

#include "core/toolkit/WindDown.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"

class Delay;

namespace nh {
class Text;
}

namespace Computer {

// A password entry picked one character at a time from a fixed alphabet: W and S (held) step the
// candidate forward and back, Space keeps it and starts the next position with the same character,
// Backspace removes the last one and the left mouse button submits. The entry's last character is
// always the candidate, shown blinking.
class PasswordScreenTEMP : public nh::Component {
public:
    nh::Ref<nh::Text> InputText;
    nh::Ref<nh::Text> FailedLabel;
    nh::Ref<nh::Text> FailedPassword;
    int CharacterIndex = 0;
    std::string PasswordInput;
    std::string ValidPassword;
    std::vector<std::string> validCharacters;
    std::string passwordWrite = "PASSWORD:";
    std::string invalidWrite = "INVALID";
    std::string newLine = "\n";
    nh::Ref<Delay> delay;
    WindDown LetterScrollDelay;
    // Raised with the "COMPLETE" line, so the house can act on a right password.
    nh::SceneEvent CompleteEvent;

    PasswordScreenTEMP();

    void NextCharacter(bool forwardBackward);
    void LockInCharacter();
    void Backspace();
    void CheckPassword();
    static std::string trimLastChar(const std::string& text);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    nh::RoutineHandle blinkRoutine_;
};

} // namespace Computer
