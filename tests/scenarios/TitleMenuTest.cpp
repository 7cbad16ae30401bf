/*
 * Plays the menus from the start-up scene onwards: title, new game, save slots, documents,
 * settings, pause and game over. StartGame waits until the title has taken over, Title and Below
 * find elements by name, and Click, Tap and Submit operate them through injected input. One
 * parameterised test crosses a table of menus with three devices, while the others each follow a
 * single path such as saving, quitting and loading again. Where a test needs an occupied slot,
 * WriteSlot runs before the first scene is loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>

#include "core/modes/DifficultyManager.h"
#include "core/save/SaveFile.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "flow/documents/DocumentReader.h"
#include "flow/menus/TitleMenu.h"
#include "flow/save/SavingManager.h"
#include "player/PlayerStates.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::PlayerStates;

// The game from its first scene as a player meets it on a 1280x720 screen in English: the start-up hands over
// to the title menu, whose buttons are pressed with the mouse, the keys, a pad or a finger.
class TitleMenuTest : public HouseScenario {
protected:
    void StartGame() {
        LoadInEnglish("StartUp");
        Play(1.0f);
        ASSERT_EQ(ActiveScene(), "Title");
    }
    // With no active scene this gives an empty string, so a comparison fails with a readable
    // message instead of crashing.
    static std::string ActiveScene() {
        Scene* scene = SceneManager::GetActiveScene();
        return scene ? scene->name() : std::string();
    }
    // Objects of the title by their names, hidden ones included.
    static GameObject* Title(std::string_view name) { return Below(GameObject::Find("TitleMenu"), name); }
    // Searches depth first, the root included, and returns the first match. A null root gives
    // null, so a failed Find can be passed straight in. The root matters because names repeat: the
    // title and the death panel both have a LoadGameButton.
    static GameObject* Below(GameObject* root, std::string_view name) {
        if (!root) return nullptr;
        if (root->name() == name) return root;
        for (Transform* child : root->transform().children())
            if (GameObject* found = Below(&child->gameObject(), name)) return found;
        return nullptr;
    }
    GameObject* Selected() { return EventSystem::Of(world()).currentSelectedGameObject(); }
    // Tests compare with the word "nothing" to state that no element is selected.
    std::string SelectedName() { return Selected() ? Selected()->name() : std::string("nothing"); }

    // A left click in the middle of the element, as a person with the mouse gives it.
    void Click(GameObject* element) {
        ASSERT_NE(element, nullptr);
        ASSERT_TRUE(element->activeInHierarchy()) << element->name() << " is not on screen";
        Step(Frame); // a page shown this frame is laid out by the next
        // Moving, pressing and releasing each get their own frame, so the pointer is already over
        // the element when the button goes down.
        keys().MouseMove(element->GetComponent<RectTransform>()->screenRect().center());
        Step(Frame);
        keys().MouseButton(0, true);
        Step(Frame);
        keys().MouseButton(0, false);
        Step(Frame);
    }
    void Tap(GameObject* element) {
        ASSERT_NE(element, nullptr);
        Step(Frame);
        // Read once before the finger goes down, so the release lands on the same point even if
        // the press changes the page.
        const Vector2 at = element->GetComponent<RectTransform>()->screenRect().center();
        keys().TouchDown(0, at);
        Step(Frame);
        keys().TouchUp(0, at);
        Step(Frame);
    }
    // Needs joystick 0 to be connected beforehand. The value 1 presses the element and 0 lets it
    // go, a frame apart.
    void PadButton(const char* element) {
        keys().JoystickElement(0, element, 1);
        Step(Frame);
        keys().JoystickElement(0, element, 0);
        Step(Frame);
    }
    // The selected element pressed by the device's confirm control.
public:
    // Public because the parameter type, the name function and the instantiation below use it from
    // outside the class, where a protected name is not accessible.
    enum class Device { Keys, Pad, Touch };

protected:
    void Submit(Device device) {
        switch (device) {
        case Device::Keys: Press("Enter"); break;
        case Device::Pad: PadButton("A"); break;
        // Touch has no confirm control, so the selected element itself is tapped. With nothing
        // selected, Tap fails on the null pointer.
        case Device::Touch: Tap(Selected()); break;
        }
    }
    // Creates an occupied slot without playing a game. The slot menu builds its label from these
    // two values, as in "(1): Easy - 12/24/2026 - 01:05:09". Sync has to succeed, since the game
    // reads the slot back from its file.
    void WriteSlot(std::string_view file, std::string difficulty) {
        KeyValueFile slot(FileSettings{.name = std::string(file)});
        slot.Save("SaveName", std::string("12/24/2026 - 01:05:09"));
        slot.Save("DifficultyLevel", difficulty);
        ASSERT_TRUE(slot.Sync());
    }
};

// The menu text is more than a label: the test compares it to decide how to get to that menu, so a
// renamed or added case needs a matching branch there.
struct MenuCase {
    const char* menu;
    const char* selected;  // the default element once the menu shows
    const char* afterward; // what confirming it shows, or the scene it leads to
    // In the house the keyboard and touch leave the pause menu to the pointer: nothing is selected, and
    // the default element is clicked or tapped instead.
    bool pointerOnlyInTheHouse = false;
};
const MenuCase MenuCases[] = {
    {"title", "NewGameButton", "TitleNewGame"},
    {"new game", "DifficultyMedium", "DifficultyDescription"},
    {"slot menu", "LoadSlot0Load", "HouseLoad"},
    // A first choice that cannot be pressed is still where the selection starts: confirming it does nothing.
    {"slot menu without saves", "LoadSlot0Load", "TitleLoad"},
    {"document viewer", "DocumentEntry0", "DocumentViewer"},
    {"pause", "ResumeButton", "Normal", true},
    {"game over", "RetryButton", "House"},
};

class MenuDefaultsTest : public TitleMenuTest,
                         public ::testing::WithParamInterface<std::tuple<MenuCase, TitleMenuTest::Device>> {};

TEST_P(MenuDefaultsTest, EveryMenuSelectsItsDefaultAndEachDeviceConfirmsIt) {
    const auto& [c, device] = GetParam();
    const std::string menu = c.menu;
    // An exact comparison, so "slot menu without saves" gets no file. The prefix test further down
    // matches both cases and opens the same menu for them.
    if (menu == "slot menu") WriteSlot("SaveFile", "Hard");
    StartGame();
    if (device == Device::Pad) keys().ConnectJoystick(0);
    GraphOwner* graph = GameObject::Find("TitleMenu")->GetComponent<GraphOwner>();
    PlayerStates* states = nullptr;
    // Title menus are opened by graph events, not by clicks, so no pointer input comes before the
    // check of what is selected.
    if (menu == "new game") graph->SendEvent("NewGameMenu");
    if (menu.starts_with("slot menu")) graph->SendEvent("LoadMenu");
    if (menu == "document viewer") graph->SendEvent("Documents");
    if (menu == "pause" || menu == "game over") {
        graph->SendEvent("Start0");
        Play(1.0f);
        ASSERT_EQ(ActiveScene(), "House");
        // Switched off so that it cannot interfere with the player while the menu is being tested.
        if (GameObject* killer = GameObject::Find("Killer")) killer->SetActive(false);
        states = GameObject::Find("Player")->GetComponent<PlayerStates>();
        // The touch case also opens the pause menu with Escape; only its confirming is done by
        // touch.
        if (menu == "game over")
            GameObject::Find("Player")->GetComponent<OrsolinClone::fpsHealth>()->ForceDeath();
        else if (device == Device::Pad)
            PadButton("Menu Button");
        else
            Press("Escape");
    }
    Play(0.2f);
    if (c.pointerOnlyInTheHouse && device != Device::Pad) {
        EXPECT_EQ(SelectedName(), "nothing");
        // The pause menu is part of the player's object tree in the house, so the lookup starts
        // there and not at the title.
        GameObject* element = Below(GameObject::Find("Player"), c.selected);
        device == Device::Keys ? Click(element) : Tap(element);
    } else {
        ASSERT_EQ(SelectedName(), c.selected);
        Submit(device);
    }
    Play(1.0f);
    // The expected result is one of three kinds: "Normal" is a state of the player, "House" and
    // "HouseLoad" are scenes, and any other text names an element of the title that must be
    // visible.
    const std::string after = c.afterward;
    if (after == "Normal") {
        // Here states is set: only the pause case expects "Normal", and that case goes through the
        // house, where the pointer is fetched.
        EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    } else if (after == "House" || after == "HouseLoad") {
        EXPECT_EQ(ActiveScene(), after);
    } else {
        GameObject* shown = Title(after);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->activeInHierarchy()) << after;
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so spaces are dropped:
// "slot menu" with a pad becomes "slotmenuWithAPad". The results must also stay unique across the
// table.
std::string MenuCaseName(const ::testing::TestParamInfo<MenuDefaultsTest::ParamType>& info) {
    std::string name;
    for (const char* at = std::get<0>(info.param).menu; *at; ++at)
        if (*at != ' ') name += *at;
    const TitleMenuTest::Device device = std::get<1>(info.param);
    return name + (device == TitleMenuTest::Device::Keys  ? "WithTheKeys"
                   : device == TitleMenuTest::Device::Pad ? "WithAPad"
                                                          : "ByTouch");
}

// Seven menus times three devices give 21 tests; a new row in the table adds three.
INSTANTIATE_TEST_SUITE_P(MenusAndDevices, MenuDefaultsTest,
                         ::testing::Combine(::testing::ValuesIn(MenuCases),
                                            ::testing::Values(TitleMenuTest::Device::Keys, TitleMenuTest::Device::Pad,
                                                              TitleMenuTest::Device::Touch)),
                         MenuCaseName);

TEST_F(TitleMenuTest, ANewGameOnHardLoadsTheHouseInTheBackgroundIntoTheSlotThePlayerChose) {
    WriteSlot("SaveFile", "Easy");
    StartGame();
    EXPECT_TRUE(Title("TitleMain")->activeInHierarchy());
    EXPECT_FALSE(Title("TitleNewGame")->activeInHierarchy());
    Click(Title("NewGameButton"));
    // Element names count slots from 0 and labels from 1, so slot 0 reads "(1)". Its file is
    // SaveFile, and slot 1 uses SaveFile1.
    EXPECT_EQ(Title("NewGameSlot0Label")->GetComponent<Text>()->text, "(1): Easy - 12/24/2026 - 01:05:09");
    // An empty slot has no difficulty to show, which leaves two spaces in a row before the dash.
    EXPECT_EQ(Title("NewGameSlot1Label")->GetComponent<Text>()->text, "(2):  - Empty slot");
    Click(Title("DifficultyHard"));
    EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Hard);
    EXPECT_NE(Title("DifficultyDescription")->GetComponent<Text>()->text, "");
    Click(Title("NewGameSlot1Start"));
    Play(1.0f);

    EXPECT_EQ(ActiveScene(), "House");
    EXPECT_EQ(SceneManager::GetSceneByName("Title"), nullptr) << "the house replaced the title";
    EXPECT_EQ(SaveFile::Current, "SaveFile1");
    EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Hard);
    // One object that must exist on Hard and one that must not: together they show that the
    // difficulty reached the scene and not just the manager.
    EXPECT_NE(GameObject::Find("HardBarricade"), nullptr) << "the house plays by the Hard rules";
    EXPECT_EQ(GameObject::Find("MediumSupplies"), nullptr);
    EXPECT_FALSE(SaveFile::FileExists("SaveFile1")) << "starting writes nothing";
    EXPECT_EQ(KeyValueFile::LoadFromFile(FileSettings{.name = "SaveFile"}, "DifficultyLevel", std::string()), "Easy")
        << "the slot the player did not choose keeps its game";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(TitleMenuTest, SavingToSlotTwoQuittingToTheTitleAndLoadingItBringsTheSameHouseBack) {
    StartGame();
    Click(Title("NewGameButton"));
    Click(Title("NewGameSlot0Start"));
    Play(1.0f);
    ASSERT_EQ(ActiveScene(), "House");
    if (GameObject* killer = GameObject::Find("Killer")) killer->SetActive(false);
    GameObject* player = GameObject::Find("Player");
    // Away from the starting place, so a load that merely starts the house afresh would not pass
    // the comparison at the end.
    player->transform().SetPosition({2.0f, 0.0f, 1.0f});
    Play(0.3f);
    // Read after some play and not taken from the numbers above, because the player may still
    // settle after being moved.
    const Vector3 saved = player->transform().position();

    Press("Escape");
    Play(0.2f);
    GameObject* menu = Below(GameObject::Find("PauseMenu"), "SaveSlotMenu");
    Click(Below(menu, "Slot1Save"));
    Play(0.5f);
    Click(Below(GameObject::Find("PauseMenu"), "QuitToTitleButton"));
    Play(0.5f);
    ASSERT_EQ(ActiveScene(), "Title");
    EXPECT_TRUE(SaveFile::FileExists("SaveFile1")) << "the save waiting for its write went to disk as the house went";
    // The title was reached from the pause menu and must run at normal speed.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

    Click(Title("LoadGameButton"));
    // Only the start of the label is compared, as the rest depends on when the save was made.
    // Medium is expected because this test never picks a difficulty.
    EXPECT_EQ(Title("LoadSlot1Label")->GetComponent<Text>()->text.rfind("(2): Medium - ", 0), 0u);
    // Counted as in the labels: this is slot 0 in the element names. A game was started in it, but
    // starting writes no file.
    EXPECT_FALSE(Title("LoadSlot0Load")->GetComponent<Button>()->interactable) << "slot 1 was never saved";
    Click(Title("LoadSlot1Load"));
    Play(1.5f);
    ASSERT_EQ(ActiveScene(), "HouseLoad");
    EXPECT_EQ(SaveFile::Current, "SaveFile1");
    EXPECT_EQ(SavingManager::CheckPoint, 2);
    // Looked up again because the earlier pointer belonged to the house scene that has since been
    // replaced.
    player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->transform().position().x, saved.x, 0.05f);
    EXPECT_NEAR(player->transform().position().z, saved.z, 0.05f);
}

TEST_F(TitleMenuTest, ADocumentReadInAnEarlierGameShowsInTheTitlesViewerAndOpensInTheReader) {
    StartGame();
    // Stands in for the earlier game: the document is marked as read in the achievement file
    // before its page is opened, so no house has to be played.
    SaveFile::GetAchievementFile().Save("UtilityLetter", true);
    Click(Title("DocumentsButton"));
    GameObject* entry = Title("DocumentEntry0");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(Title("DocumentViewer")->activeInHierarchy());
    EXPECT_EQ(SelectedName(), "DocumentEntry0") << "the first document read is the pad's start";
    EXPECT_FALSE(Below(entry, "Title")->GetComponent<Text>()->text.empty());
    Click(entry);
    auto* reader = Title("DocumentReader")->GetComponent<Global::DocumentReader>();
    ASSERT_TRUE(reader->isOpen());
    EXPECT_NE(reader->DocumentTextDisplay->text.find("The drain in the utility room"), std::string::npos);
    Play(0.3f);
    // Leaving takes two steps: this closes the reader, and the back button then returns from the
    // document list to the main page.
    Click(Title("ExitDocument"));
    EXPECT_FALSE(reader->isOpen());
    Click(Title("BackFromDocuments"));
    EXPECT_TRUE(Title("TitleMain")->activeInHierarchy());
}

TEST_F(TitleMenuTest, SettingsOpensTheSettingsPageOverTheTitleAndQuitEndsTheGame) {
    StartGame();
    // The settings menu is an object of its own outside the title's tree, so Title would not find
    // it.
    GameObject* page = Below(GameObject::Find("SettingsMenu"), "SettingsPage");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->activeInHierarchy());
    Click(Title("SettingsButton"));
    EXPECT_TRUE(page->activeInHierarchy());
    GameObject::Find("SettingsMenu")->GetComponent<GraphOwner>()->SendEvent("Close");
    Step(Frame);
    EXPECT_FALSE(page->activeInHierarchy());
    Click(Title("QuitButton"));
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(TitleMenuTest, TheGameOverMenuLeadsBackToTheTitle) {
    StartGame();
    Click(Title("NewGameButton"));
    Click(Title("NewGameSlot0Start"));
    Play(1.0f);
    ASSERT_EQ(ActiveScene(), "House");
    GameObject::Find("Player")->GetComponent<OrsolinClone::fpsHealth>()->ForceDeath();
    Play(0.5f);
    GameObject* panel = Below(GameObject::Find("GameOver"), "DeathPanel");
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    // Starting the game in slot 0 wrote no file, and no other slot was prepared, so there is
    // nothing to load.
    EXPECT_FALSE(Below(panel, "LoadGameButton")->GetComponent<Button>()->interactable) << "nothing saved yet";
    Click(Below(panel, "TitleButton"));
    Play(0.5f);
    EXPECT_EQ(ActiveScene(), "Title");
    EXPECT_TRUE(Title("TitleMain")->activeInHierarchy());
}

TEST_F(TitleMenuTest, AHeadlessRunGoesPastTheTitleIntoANewGameInTheFirstFreeSlot) {
    WriteSlot("SaveFile", "Hard");
    // Set before StartUp is loaded, since the run then goes on without a click. StartGame cannot
    // be used here: it asserts that the title is the active scene, and this run passes beyond it.
    TitleMenu::NewGameAtOnce = true;
    Connect();
    LoadInputMaps();
    LoadScene("StartUp");
    Play(1.5f);
    EXPECT_EQ(ActiveScene(), "House");
    // SaveFile is occupied by the slot written above, so the first free one is SaveFile1. The
    // difficulty checked next is Medium, which shows that the Hard of the occupied slot was not
    // taken over.
    EXPECT_EQ(SaveFile::Current, "SaveFile1");
    EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Medium);
}

} // namespace
} // namespace nh::test
