/*
 * Shows a document page by page in an overlay that opens and closes through Message events.
 * ReadDocument copies the document, goes to its first page and calls flipPage, which fills the
 * text and picture and then has refreshButtonDisplay choose the buttons. The page buttons change
 * currentPage and go through flipPage again. Page turns and Exit both need canExit, which a timed
 * routine holds false just after opening. The close keys are attached on opening and detached by
 * Exit or OnDisable, and onDocViewMenu decides which player mode Exit raises.
 */
#include "flow/documents/DocumentReader.h"

#include <algorithm>
#include <cctype>

#include "core/achievements/AchievementManager.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "core/save/SaveFile.h"
#include "core/util/StringExtentions.h"
#include "engine/base/Log.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "player/PlayerStates.h"

namespace Global {

NH_REGISTER(DocumentReader, "DocumentReader")
    .Field("DocumentTextDisplay", &DocumentReader::DocumentTextDisplay)
    .Field("RawImageDisplay", &DocumentReader::RawImageDisplay)
    .Field("NextButton", &DocumentReader::NextButton)
    .Field("PreviousButton", &DocumentReader::PreviousButton)
    .Field("ExitButton", &DocumentReader::ExitButton)
    .Field("TurnPageAudio", &DocumentReader::TurnPageAudio)
    .Field("canvas", &DocumentReader::canvas)
    .Field("pStates", &DocumentReader::pStates)
    .Op("NextButtonClick", &DocumentReader::NextButtonClick)
    .Op("PreviousButtonClick", &DocumentReader::PreviousButtonClick)
    .Op("ExitButtonClick", &DocumentReader::ExitButtonClick);

using OrsolinClone::PlayerMode;

std::string FillControlNames(const std::string& format, const std::string& fallback,
                             const std::vector<std::string>& controlNames, bool hasActions) {
    // This test comes first because a page without actions also has an empty name list, and would
    // otherwise get the fallback instead of the localized format.
    if (!hasActions) return format;
    if (controlNames.empty()) return fallback;
    return StringExtentions::FillPlaceholders(format, controlNames);
}

void DocumentReader::Awake() {
    if (!canvas)
        if (nh::Canvas* found = gameObject().GetComponentInChildren<nh::Canvas>(true)) canvas = &found->gameObject();
    // The overlay's active flag is what isOpen reads, so hiding it here makes the reader start as
    // closed.
    if (nh::GameObject* overlay = canvas.Get()) overlay->SetActive(false);
}

void DocumentReader::Start() {
    // If no player is found, pStates stays empty, and Exit then raises no mode after a reading
    // from the viewer menu.
    if (!pStates)
        if (nh::GameObject* player = nh::GameObject::Find("Player"))
            pStates = player->GetComponent<OrsolinClone::PlayerStates>();
}

void DocumentReader::OnEnable() {
    Message::ReadDocumentEvent.Add(this, &DocumentReader::ReadDocument);
    Message::ReadDocumentOffEvent.Add(this, &DocumentReader::Exit);
    Message::PlayerStateHasChangedEvent.Add(this, &DocumentReader::CheckState);
    // This event can change onDocViewMenu while a document is open; Exit goes by the last value
    // set.
    Message::UseDocViewerEvent.Add(this, &DocumentReader::isUsingDocViewer);
}

void DocumentReader::OnDisable() {
    // These handlers sit on the input player, not on a Message event, so they need their own
    // removal.
    DetachCloseKeys();
    Message::ReadDocumentEvent.Remove(this, &DocumentReader::ReadDocument);
    Message::ReadDocumentOffEvent.Remove(this, &DocumentReader::Exit);
    Message::PlayerStateHasChangedEvent.Remove(this, &DocumentReader::CheckState);
    Message::UseDocViewerEvent.Remove(this, &DocumentReader::isUsingDocViewer);
}

bool DocumentReader::isOpen() const {
    // A missing canvas counts as closed, so CheckState and the close keys then do nothing.
    const nh::GameObject* overlay = canvas.Get();
    return overlay && overlay->activeSelf();
}

nh::Routine DocumentReader::ExitLock() {
    nh::Ref<DocumentReader> self(this);
    self->canExit = false;
    co_await nh::WaitRealSeconds(ExitLockSeconds);
    // The reader is looked up again because it may have been destroyed during the wait. The wait
    // counts real seconds, so a paused game does not keep the reader locked.
    if (DocumentReader* reader = self.Get()) reader->canExit = true;
}

void DocumentReader::ReadDocument(Data::Document* document, bool fromViewerMenu) {
    if (!document) return;
    // Before the mode change below: the reader's own change comes back through CheckState and must not
    // close it, and a press carried over from opening must not turn or close a page.
    // A reading over an open one restarts the lock: the earlier lock must not end the new one early.
    nh::Scheduler::Kill(exitLock_);
    exitLock_ = nh::Scheduler::RunLinked(ExitLock(), *this, nh::Segment::RealtimeUpdate);
    onDocViewMenu = fromViewerMenu;
    // On a first opening the overlay is still inactive here, so CheckState ignores the change.
    // When a document is opened over another one, the overlay is already active and only canExit
    // being false stops Exit from closing it.
    Message::PlayerStateChangeEvent.Raise(PlayerMode::CantMove);
    Message::MobileInputStateUpdate.Raise(PlayerMode::DocumentReader);

    nh::Log::Info("Read Document");
    AchievementManager* achievements = AchievementManager::instance.Get();
    nh::KeyValueFile& progress = SaveFile::GetAchievementFile();
    // DocName is the key, so the count rises by one at the first reading of a name and not on
    // later ones. Two documents sharing a DocName count once.
    if (!progress.Load(document->DocName, false)) {
        nh::Log::Info("Haven't Read Document");
        progress.Save(document->DocName, true);
        if (achievements) achievements->IncrementAchievementRequirement(1, InvestigatorAchievement);
        SaveFile::SyncAchievement();
    }
    // Re-checks the achievement on every reading.
    if (achievements) achievements->IncrementAchievementRequirement(0, InvestigatorAchievement);

    cachedDocument = *document;
    // flipPage reads both the copy and the index, so both are set before it runs. Without the
    // reset a new document would open at the page where the last one was left.
    currentPage = 0;
    if (nh::GameObject* overlay = canvas.Get()) overlay->SetActive(true);
    AttachCloseKeys();
    flipPage();
}

void DocumentReader::flipPage() {
    if (currentPage < 0 || size_t(currentPage) >= cachedDocument.PagesMine.size()) return;
    const Data::Document::Page& page = cachedDocument.PagesMine[size_t(currentPage)];
    if (nh::Text* label = DocumentTextDisplay.Get()) {
        // Text decides whether the page has words; the words shown normally come from textGUID,
        // and Text itself serves as the fallback in FillControlNames.
        if (page.Text.empty()) {
            label->SetText("");
        } else {
            const std::string format =
                Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(page.textGUID);
            std::vector<std::string> names;
            nh::World* world = &gameObject().world();
            nh::InputPlayer* player = world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
            for (const std::string& action : page.actions) {
                if (!player) break;
                const std::vector<nh::BoundElement> bound = player->ElementMapsWithAction(action, true);
                // An unbound action adds no name. If no action adds one, or there is no input
                // player, the list stays empty and FillControlNames returns page.Text.
                if (bound.empty()) continue;
                std::string name = LocalizerTool::GetControllerTranslation(bound.front().elementIdentifierName);
                // The lambda takes unsigned char because std::toupper is undefined for the
                // negative values that plain char can hold in a UTF-8 name.
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return char(std::toupper(c)); });
                names.push_back(std::move(name));
            }
            label->SetText(FillControlNames(format, page.Text, names, !page.actions.empty()));
        }
    }
    if (nh::RawImage* picture = RawImageDisplay.Get()) {
        picture->texture = page.Image ? page.Image->texture : nullptr;
        // Hiding the picture keeps the previous page's image from staying up on a page that has
        // none.
        picture->gameObject().SetActive(page.Image != nullptr);
    }
    // Opening a document also goes through here, so the sound plays for its first page too.
    TurnPageAudio.Play();
    refreshButtonDisplay();
}

void DocumentReader::refreshButtonDisplay() {
    const size_t pages = cachedDocument.PagesMine.size();
    auto show = [](const nh::Ref<nh::GameObject>& button, bool shown) {
        if (nh::GameObject* b = button.Get()) b->SetActive(shown);
    };
    // Next is selected as long as it is shown; where it is hidden, Exit takes over, so the
    // selection does not land on a hidden button. With three pages, page 0 shows Next, page 1
    // shows both, and page 2 shows Previous with Exit selected.
    nh::GameObject* selected = NextButton.Get();
    if (pages <= 1) {
        show(NextButton, false);
        show(PreviousButton, false);
        selected = ExitButton.Get();
    } else if (size_t(currentPage) + 1 >= pages) {
        show(NextButton, false);
        show(PreviousButton, true);
        selected = ExitButton.Get();
    } else {
        show(NextButton, true);
        show(PreviousButton, currentPage != 0);
    }
    show(ExitButton, true);
    Message::Input::UiOnSelectDefault.Raise(selected);
}

// The buttons are hidden at the ends, but a press can still arrive there (a gamepad submit on a button
// being hidden, a scene event): the page stays in range rather than running off the document.
void DocumentReader::NextButtonClick() {
    // Adding one to the index, rather than subtracting one from the size, keeps an empty document
    // from wrapping the unsigned size: 0 + 1 >= 0 returns at once.
    if (!canExit || size_t(currentPage) + 1 >= cachedDocument.PagesMine.size()) return;
    ++currentPage;
    flipPage();
}

void DocumentReader::PreviousButtonClick() {
    if (!canExit || currentPage <= 0) return;
    --currentPage;
    flipPage();
}

// The reader closes with the key that opened it ("Action") and with Escape ("Menu" on the gameplay maps,
// "MenuOff" and "UICancel" on the menu maps), as its exit button does: not within the exit lock, so the
// press that opened the reader does not close it again.
void DocumentReader::AttachCloseKeys() {
    // Opening a document over another comes here with the handlers still attached; a second set
    // would run Exit twice for each press.
    if (!closeKeys_.empty()) return;
    nh::World* world = nh::World::CurrentOrNull();
    nh::InputPlayer* player = world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
    if (!player) return;
    // The input player keeps the handlers, so they hold a Ref and look the reader up at each press
    // instead of keeping a raw pointer.
    nh::Ref<DocumentReader> self(this);
    for (const char* action : {"Action", "Menu", "MenuOff", "UICancel"})
        closeKeys_.push_back(player->AddInputEventHandler(
            [self](const nh::InputActionEventData&) {
                DocumentReader* reader = self.Get();
                if (reader && reader->isOpen()) reader->Exit(false);
            },
            nh::InputActionEventType::ButtonJustPressed, action));
}

void DocumentReader::DetachCloseKeys() {
    if (closeKeys_.empty()) return;
    if (nh::World* world = nh::World::CurrentOrNull())
        if (nh::InputPlayer* player = nh::InputSystem::Of(*world).GetPlayer(0))
            for (int id : closeKeys_) player->RemoveInputEventHandler(id);
    // The ids are dropped even when the world or player is gone; otherwise AttachCloseKeys would
    // find the list filled and not register again.
    closeKeys_.clear();
}

void DocumentReader::Exit(bool) {
    if (!canExit) return;
    DetachCloseKeys();
    // The overlay is hidden before any mode is raised, so when the change comes back through
    // CheckState the reader is already closed and Exit is not entered again.
    if (nh::GameObject* overlay = canvas.Get()) overlay->SetActive(false);
    if (onDocViewMenu) {
        OrsolinClone::PlayerStates* states = pStates.Get();
        // A reading from the viewer menu returns to the DocumentReader mode instead of Normal. If
        // the player is already in Inventory, no mode is raised.
        if (Message::PlayerStateChangeEvent.HasHandlers() && states && states->StateCheck() != PlayerMode::Inventory) {
            nh::Log::Info("Document Reader, enter documentreader state");
            Message::PlayerStateChangeEvent.Raise(PlayerMode::DocumentReader);
        }
    } else if (Message::PlayerStateChangeEvent.HasHandlers()) {
        Message::PlayerStateChangeEvent.Raise(PlayerMode::Normal);
    }
}

void DocumentReader::CheckState(PlayerMode mode) {
    // Only an open reader closes: a closed one would otherwise force the player back to Normal from
    // inside every later mode change.
    if (!isOpen()) return;
    // Any other mode, such as Inventory, closes the reader, but still through Exit, so the lock
    // holds here as well.
    if (mode != PlayerMode::Normal && mode != PlayerMode::DocumentReader) Exit(false);
}

std::string DocumentReader::removeWhiteSpace(const std::string& text) const {
    // The pattern matches a whole run, so three spaces in a row make one replacement, not three.
    return std::regex_replace(text, whitespace, "");
}

} // namespace Global
