#pragma once

#include <regex>
#include <string>
#include <vector>

#include "core/audio/AudioSourceVariable.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"
#include "interactables/Document.h"
#include "player/decl/PlayerMode.h"

namespace nh {
class GameObject;
class RawImage;
class Routine;
class Text;
} // namespace nh

namespace OrsolinClone {
class PlayerStates;
}

namespace Global {

// The full-screen overlay that shows a document page by page, with the player's control names filled
// into the text. It opens on every Message.ReadDocumentEvent and remembers in the achievement-progress
// file that the document has been read.
class DocumentReader : public nh::Component {
public:
    static constexpr const char* InvestigatorAchievement = "Investigator";
    static constexpr float ExitLockSeconds = 0.2f;

    nh::Ref<nh::Text> DocumentTextDisplay;
    nh::Ref<nh::RawImage> RawImageDisplay;
    nh::Ref<nh::GameObject> NextButton, PreviousButton, ExitButton;
    AudioSourceVariable TurnPageAudio;
    nh::Ref<nh::GameObject> canvas; // the first canvas among the children, inactive ones included
    Data::Document cachedDocument;  // a copy: the document shown stays whole whoever owned it
    int currentPage = 0;
    bool onDocViewMenu = false;
    nh::Ref<OrsolinClone::PlayerStates> pStates; // found on "Player" when unset
    bool canExit = false;
    std::regex whitespace{"\\s+"};

    void ReadDocument(Data::Document* document, bool fromViewerMenu);
    void flipPage();
    void refreshButtonDisplay();
    void NextButtonClick();
    void PreviousButtonClick();
    void ExitButtonClick() { Exit(false); }
    // The argument is not used; it matches Message.ReadDocumentOffEvent.
    void Exit(bool unused);
    void CheckState(OrsolinClone::PlayerMode mode);
    void isUsingDocViewer(bool value) { onDocViewMenu = value; }
    std::string removeWhiteSpace(const std::string& text) const;
    bool isOpen() const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    nh::Routine ExitLock();
    void AttachCloseKeys();
    void DetachCloseKeys();

    nh::RoutineHandle exitLock_;
    std::vector<int> closeKeys_;
};

// The page's text with the names of the actions' first bound controls in {0}, {1}, ...: the format
// when the page names no actions, the page's own text when none of them is bound.
std::string FillControlNames(const std::string& format, const std::string& fallback,
                             const std::vector<std::string>& controlNames, bool hasActions);

} // namespace Global
