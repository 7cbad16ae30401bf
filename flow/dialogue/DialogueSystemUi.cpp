/*
 * Shows dialogue lines and answers as hub events arrive, and sends the player's pick back to the
 * hub. A say event clears the box, opens the canvas and passes the translated line to the
 * typewriter; a choice event does the same and then reveals one button per answer. SetUp runs
 * once, from Start or from the first line, whichever comes first, and the button order it collects
 * decides where each answer appears. Events are heard only between OnEnable and OnDisable.
 */
#include "flow/dialogue/DialogueSystemUi.h"

#include <cctype>

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "flow/dialogue/Typewriter.h"

NH_REGISTER(DialogueSystemUi, "DialogueSystemUi")
    .Field("dialogueCanvas", &DialogueSystemUi::dialogueCanvas)
    .Field("characterNameUi", &DialogueSystemUi::characterNameUi)
    .Field("dialogueUi", &DialogueSystemUi::dialogueUi)
    .Field("arrow", &DialogueSystemUi::arrow)
    .Op("DialogueUiToggle", &DialogueSystemUi::DialogueUiToggle)
    .Op("MakeChoice", &DialogueSystemUi::MakeChoice)
    .Op("clearUi", &DialogueSystemUi::clearUi);

namespace {

// A localization GUID: 8-4-4-4-12 hexadecimal digits.
bool LooksLikeGuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Groups of 8-4-4-4-12 digits put the dashes at 8, 13, 18 and 23, which makes 32 digits
        // and 4 dashes, 36 characters in all.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because isxdigit is undefined for negative values, and a plain char
        // holding part of an accented letter can be negative.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

} // namespace

std::string DialogueSystemUi::Translate(const std::string& text) {
    if (text.empty()) return {};
    // Readable answers pass through here unchanged, so a choice may send either GUIDs or plain
    // texts.
    if (!LooksLikeGuid(text)) return text;
    return Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(text);
}

void DialogueSystemUi::OnEnable() {
    say_ = Message::FpsDialogue::SayDialogueEvent.Subscribe(this, &DialogueSystemUi::PrintDialogue);
    choice_ = Message::FpsDialogue::ChoiceDialogueEvent.Subscribe(this, &DialogueSystemUi::ChoiceDisplay);
    toggle_ = Message::FpsDialogue::DialogueUiToggle.Subscribe(this, &DialogueSystemUi::DialogueUiToggle);
}

void DialogueSystemUi::OnDisable() {
    say_.Reset();
    choice_.Reset();
    toggle_.Reset();
}

void DialogueSystemUi::Start() { SetUp(); }

// The bounce loops without end, so it has to be stopped here.
void DialogueSystemUi::OnDestroy() { arrowBounceSequence.Kill(); }

void DialogueSystemUi::SetUp() {
    // A second pass would start another bounce on the same arrow and take its rest height from
    // wherever the first one had moved it.
    if (setUp_) return;
    setUp_ = true;
    typewriter = nh::Ref<Typewriter>(gameObject().GetComponent<Typewriter>());
    choiceButtons.clear();
    for (nh::Button* button : gameObject().GetComponentsInChildren<nh::Button>(true)) {
        nh::Text* label = nullptr;
        // The box may start hidden: a label counts as active by its own flag, not its hidden parents'.
        for (nh::Text* text : button->gameObject().GetComponentsInChildren<nh::Text>(true))
            if (&text->gameObject() != &button->gameObject() && text->gameObject().activeSelf() && text->enabled()) {
                label = text;
                break;
            }
        // A button without a usable label is still stored, with an empty reference. Skipping it
        // would shift every later button to the wrong answer.
        choiceButtons.emplace_back(nh::Ref<nh::Button>(button), nh::Ref<nh::Text>(label));
    }
    if (nh::RectTransform* rect = arrow.Get()) {
        nh::Ref<nh::RectTransform> target(rect);
        // The accessors hold a Ref instead of the raw pointer, so a tick after the arrow is gone
        // reads 0 and writes nothing.
        auto get = [target] { return target.Get() ? target.Get()->anchoredPosition.y : 0.0f; };
        auto set = [target](float y) {
            if (nh::RectTransform* r = target.Get()) r->anchoredPosition.y = y;
        };
        // Down by ArrowBounce and back, from where the arrow rests when the box starts.
        const float rest = rect->anchoredPosition.y;
        nh::Sequence bob = nh::Sequence::Create();
        // From a rest height of -40 the arrow moves to -50 and returns, 0.25 s each way, so one
        // loop lasts 0.5 s.
        bob.Append(nh::Tween::To(get, set, rest - ArrowBounce, ArrowBounceSeconds).SetTarget(rect));
        bob.Append(nh::Tween::To(get, set, rest, ArrowBounceSeconds).SetTarget(rect));
        bob.SetLoops(-1);
        bob.SetTarget(rect);
        arrowBounceSequence = bob;
    }
}

void DialogueSystemUi::clearUi() {
    if (nh::Text* name = characterNameUi.Get()) name->SetText({});
    if (nh::Text* text = dialogueUi.Get()) text->SetText({});
    for (auto& [button, label] : choiceButtons) {
        // Hiding the buttons here is what keeps a plain line from showing the answers of the
        // choice before it.
        if (nh::Button* b = button.Get()) b->gameObject().SetActive(false);
        if (nh::Text* l = label.Get()) l->SetText({});
    }
}

void DialogueSystemUi::PrintDialogue(std::string speakerGuid, std::string textGuid) {
    // OnEnable subscribes before Start has run, so a line can arrive while the typewriter and
    // buttons are still uncollected.
    SetUp();
    clearUi();
    const std::string name = speakerGuid.empty()
                                 ? std::string()
                                 : Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(speakerGuid);
    const std::string text = textGuid.empty()
                                 ? std::string()
                                 : Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(textGuid);
    if (nh::GameObject* canvas = dialogueCanvas.Get()) canvas->SetActive(true);
    if (nh::Text* label = characterNameUi.Get()) label->SetText(name);
    // The typewriter is optional: without one the whole text appears at once.
    if (Typewriter* writer = typewriter.Get())
        writer->Type(text, dialogueUi.Get());
    else if (nh::Text* label = dialogueUi.Get())
        label->SetText(text);
}

void DialogueSystemUi::ChoiceDisplay(std::string speakerGuid, std::string textGuid, std::vector<std::string> answers) {
    // Has to come first, because it clears the box and would hide any button revealed earlier.
    PrintDialogue(std::move(speakerGuid), std::move(textGuid));
    // Stops at the shorter list. Two answers on three buttons leave the third hidden; three
    // answers on two buttons show only the first two.
    for (size_t i = 0; i < choiceButtons.size() && i < answers.size(); ++i) {
        if (nh::Button* button = choiceButtons[i].first.Get()) button->gameObject().SetActive(true);
        if (nh::Text* label = choiceButtons[i].second.Get()) label->SetText(Translate(answers[i]));
    }
}

void DialogueSystemUi::DialogueUiToggle(bool show) {
    // Only visibility changes. The texts and buttons keep their content until the next clearUi.
    if (nh::GameObject* canvas = dialogueCanvas.Get()) canvas->SetActive(show);
}

void DialogueSystemUi::MakeChoice(int answer) {
    // A click while the line is still being typed is dropped, not remembered, so the player has to
    // click again once typing ends.
    if (Typewriter* writer = typewriter.Get(); writer && writer->Busy) return;
    Message::FpsDialogue::ChoiceMadeEvent.Raise(answer);
}
