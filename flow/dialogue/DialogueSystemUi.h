#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"

namespace nh {
class Button;
class GameObject;
class RectTransform;
class Text;
} // namespace nh

class Typewriter;

// The dialogue box: the speaker's name, the line typed out by the Typewriter on the same object, the
// answer buttons found under this object and a bobbing arrow. It knows no task: it hears the hub's
// dialogue events and reports the player's answer as Message::FpsDialogue::ChoiceMadeEvent.
//
// The scene wires each button's click to MakeChoice with its number; answers fill the buttons in
// hierarchy order, so the first button should carry 0.
class DialogueSystemUi : public nh::Component {
public:
    static constexpr float ArrowBounce = 10.0f;
    static constexpr float ArrowBounceSeconds = 0.25f;

    nh::Ref<nh::GameObject> dialogueCanvas;
    nh::Ref<nh::Text> characterNameUi;
    nh::Ref<nh::Text> dialogueUi;
    nh::Ref<nh::RectTransform> arrow;
    // Every answer button under this object, inactive ones included, with the first active label under it.
    std::vector<std::pair<nh::Ref<nh::Button>, nh::Ref<nh::Text>>> choiceButtons;
    nh::Tween arrowBounceSequence;
    nh::Ref<Typewriter> typewriter;

    void PrintDialogue(std::string speakerGuid, std::string textGuid);
    void ChoiceDisplay(std::string speakerGuid, std::string textGuid, std::vector<std::string> answers);
    void DialogueUiToggle(bool show);
    void MakeChoice(int answer);
    void clearUi();

    // What the box shows for a text it is handed: the translation of a localization GUID (empty when the
    // entry is missing), or the text itself when it is no GUID at all.
    static std::string Translate(const std::string& text);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetUp();
    bool setUp_ = false;
    Subscription say_, choice_, toggle_;
};
