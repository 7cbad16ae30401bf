#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/fsm/StateMachine.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"
#include "world/maze/MessageZuv.h"
#include "world/maze/ZuvKey.h"

namespace nh {
class AudioClip;
class AudioSource;
class InputPlayer;
class TextMesh;
} // namespace nh
class AudioSourceRandom;
class Mirel;
class ZuvKiller;
class ZuvMaze;

// The arcade maze mini-game played on a cabinet in the house: the title screen with its attract
// loop, the coin slot, lives and score, the mazes and their rooms, the keys and the exit, the chase
// music, deaths and game over, and the ending. It never reads the house's player: the cabinet binds
// InputToggle, Escape or Back while playing raises OnLeaveEvent (bound to leave the cabinet), and
// the outer game listens to OnGameOverEvent. The pieces of the mini-game reach it through static
// events of their own classes. Nothing of it is saved.
class ZuvManager : public nh::Component {
public:
    enum class States { TitleScreen = 0, Gameplay = 1 };
    enum class InputNames { Quit = 0, InsertCoin = 1 };

    bool exitUnlocked = false;
    int score = 0;
    int lives = 0;
    int mazeNumber = 0;
    std::vector<nh::Ref<ZuvMaze>> mazes;
    nh::Ref<nh::TextMesh> scoreUi, livesUi, speedUi, patronsUi;
    nh::Ref<nh::GameObject> gameoverUi, endingScreen, titleScreen, mazeTitleScreen;
    nh::Ref<nh::GameObject> yellowKeyUi, redKeyUi, blueKeyUi;
    nh::Ref<AudioSourceRandom> killerScream, keyPickup;
    nh::Ref<nh::AudioSource> jumpScare, heartbeat, ambient, healthPickup, scareSoundAudio, insertCoin;
    std::vector<std::shared_ptr<nh::AudioClip>> scareSounds;
    std::vector<nh::Ref<nh::Transform>> killerTargetsRandom;
    nh::Ref<nh::Transform> cameraPtTitle;
    nh::RoutineHandle killerDemoHandle, switchScreensHandle;
    nh::Ref<Mirel> player;
    nh::Ref<ZuvKiller> killer;
    nh::Ref<nh::GameObject> camera;
    std::vector<nh::Ref<ZuvKey>> keys;
    nh::Ref<nh::Transform> exitPt;
    std::string patronsText; // supporter names, one a line
    nh::SceneEvent OnGameOverEvent;
    nh::SceneEvent OnLeaveEvent; // Escape or Back while the cabinet takes input
    bool inputToggle = false;
    nh::Ref<ZuvMaze> mazeCurrent;
    int roomCurrent = -1;
    std::vector<std::string> patrons;
    bool isBusyTitle = false;

    static constexpr const char* LivesGuid = "2925f2ef-275a-413b-ad50-3d392687e9f6";
    static constexpr const char* SpeedGuid = "a5ed38b4-b0e2-43ba-be0e-e0a890e439d1";
    static constexpr const char* EndingAchievement = "TheZuvrengal";

    int Score() const { return score; }
    void SetScore(int value);
    int Lives() const { return lives; }
    void SetLives(int value);

    States state() const { return fsm.state(); }
    bool started() const { return fsm.started(); }

    void ReturnPlayerReference(const MessageZuv::PlayerCallback& callback);
    void InputToggle(bool toggle);
    void LoadMaze(ZuvMaze* maze);
    void RoomChange(int room);
    void KeysPlaceRandom();
    void ExitPlaceRandom();
    void KeyPickup(ZuvKey::KeyType key);
    void checkUnlocked();
    void ExitLevel();
    void NoKeyExitLevel();
    void Death();
    void restartLevel();
    void HealthPickup(int extra);
    void PlayScareSound();
    void ChaseMusicOn(nh::Transform* ignore);
    void ChaseMusicOff(float safeTimer);
    void InsertCoin();
    void creditsScreen();
    void killerScreen();
    void Ending();

    void TitleScreen_Enter();
    void TitleScreen_Update();
    void TitleScreen_Exit();
    void Gameplay_Enter();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void Subscribe(bool on);
    static nh::Routine LoadMazeRoutine(nh::Ref<ZuvManager> self, nh::Ref<ZuvMaze> maze);
    static nh::Routine AttractLoop(nh::Ref<ZuvManager> self);
    static nh::Routine KillerDemo(nh::Ref<ZuvManager> self);

    std::vector<std::pair<ZuvKey::KeyType, nh::Ref<nh::GameObject>>> keyUiDict;
    nh::StateMachine<States, ZuvManager> fsm;
    nh::InputPlayer* reInput = nullptr;
    nh::RoutineHandle loadHandle_;
};
