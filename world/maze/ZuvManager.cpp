/*
 * Runs the maze mini-game as a state machine with a title screen and a gameplay state. The title
 * state alternates two screens until a coin starts the first maze; leaving a maze loads the next
 * one while any remain. The other pieces report through static events, listened to while this
 * component is enabled, and the handlers change the shared lives, score, key icons, maze and room.
 * Waiting work holds a Ref and looks the manager up again afterwards, since it may be gone by
 * then. A maze has to be made current before its room, keys and exit are placed, the order
 * LoadMazeRoutine keeps.
 */
#include "world/maze/ZuvManager.h"

#include "core/achievements/AchievementManager.h"
#include "core/audio/AudioSourceRandom.h"
#include "core/language/LanguageController.h"
#include "core/util/StringExtentions.h"
#include "core/util/UsefulMethods.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/GridGraph.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "world/maze/HealthPickupZuv.h"
#include "world/maze/Mirel.h"
#include "world/maze/RoomChangeZuv.h"
#include "world/maze/ScareSoundTriggerZuv.h"
#include "world/maze/TileVisibleWhenPlayerClose.h"
#include "world/maze/ZuvExit.h"
#include "world/maze/ZuvKiller.h"
#include "world/maze/ZuvMaze.h"
#include "world/maze/ZuvSpawnPt.h"

NH_REGISTER_ENUM_AS(ZuvManagerStates, ZuvManager::States, "ZuvManager.States",
                    {"TitleScreen", ZuvManager::States::TitleScreen}, {"Gameplay", ZuvManager::States::Gameplay});
NH_REGISTER_ENUM_AS(ZuvManagerInputNames, ZuvManager::InputNames, "ZuvManager.InputNames",
                    {"Quit", ZuvManager::InputNames::Quit}, {"InsertCoin", ZuvManager::InputNames::InsertCoin});

NH_REGISTER(ZuvManager, "ZuvManager")
    .Field("mazes", &ZuvManager::mazes)
    .Field("scoreUi", &ZuvManager::scoreUi)
    .Field("livesUi", &ZuvManager::livesUi)
    .Field("speedUi", &ZuvManager::speedUi)
    .Field("patronsUi", &ZuvManager::patronsUi)
    .Field("gameoverUi", &ZuvManager::gameoverUi)
    .Field("endingScreen", &ZuvManager::endingScreen)
    .Field("titleScreen", &ZuvManager::titleScreen)
    .Field("mazeTitleScreen", &ZuvManager::mazeTitleScreen)
    .Field("yellowKeyUi", &ZuvManager::yellowKeyUi)
    .Field("redKeyUi", &ZuvManager::redKeyUi)
    .Field("blueKeyUi", &ZuvManager::blueKeyUi)
    .Field("killerScream", &ZuvManager::killerScream)
    .Field("keyPickup", &ZuvManager::keyPickup)
    .Field("jumpScare", &ZuvManager::jumpScare)
    .Field("heartbeat", &ZuvManager::heartbeat)
    .Field("ambient", &ZuvManager::ambient)
    .Field("healthPickup", &ZuvManager::healthPickup)
    .Field("scareSoundAudio", &ZuvManager::scareSoundAudio)
    .Field("insertCoin", &ZuvManager::insertCoin)
    .Field("scareSounds", &ZuvManager::scareSounds)
    .Field("killerTargetsRandom", &ZuvManager::killerTargetsRandom)
    .Field("cameraPtTitle", &ZuvManager::cameraPtTitle)
    .Field("player", &ZuvManager::player)
    .Field("killer", &ZuvManager::killer)
    .Field("camera", &ZuvManager::camera)
    .Field("keys", &ZuvManager::keys)
    .Field("exitPt", &ZuvManager::exitPt)
    .Field("patronsText", &ZuvManager::patronsText)
    .Field("OnGameOverEvent", &ZuvManager::OnGameOverEvent)
    .Field("OnLeaveEvent", &ZuvManager::OnLeaveEvent)
    .Field("inputToggle", &ZuvManager::inputToggle)
    .Op("InputToggle", &ZuvManager::InputToggle)
    .Op("Ending", &ZuvManager::Ending)
    .Op("InsertCoin", &ZuvManager::InsertCoin)
    .Op("RoomChange", &ZuvManager::RoomChange);

using Tessoral::Tools::Language::LanguageController;

namespace {

// An unset or dead reference is skipped here and in the helpers below, so a scene may leave out a
// screen, icon or sound without breaking the flow.
void SetActive(const nh::Ref<nh::GameObject>& object, bool active) {
    if (nh::GameObject* o = object.Get()) o->SetActive(active);
}

// Switches the whole object the component sits on, not the component alone, so its children go
// with it.
template <class T>
void SetObjectActive(const nh::Ref<T>& component, bool active) {
    if (T* c = component.Get()) c->gameObject().SetActive(active);
}

void Play(const nh::Ref<nh::AudioSource>& source) {
    if (nh::AudioSource* s = source.Get()) s->Play();
}

void Stop(const nh::Ref<nh::AudioSource>& source) {
    if (nh::AudioSource* s = source.Get()) s->Stop();
}

void SetText(const nh::Ref<nh::TextMesh>& mesh, std::string text) {
    if (nh::TextMesh* m = mesh.Get()) m->text = std::move(text);
}

// The mini-game draws from a sequence of its own, so playing it leaves the house's draws as they were.
nh::RandomGenerator& Draws() {
    // Seeded once, on the first draw, so the sequence runs on from one game to the next instead of
    // starting over at every title screen.
    static nh::RandomStream stream(0x5A5Eu);
    return stream.generator();
}

// The list must hold at least one entry, which callers check first. The upper bound of the draw is
// taken as exclusive: five entries give an index from 0 to 4.
template <class T>
const T& Pick(const std::vector<T>& list) {
    return list[size_t(Draws().Range(0, static_cast<int>(list.size())))];
}

std::string Localized(const char* guid, const std::string& value) {
    return StringExtentions::FillPlaceholders(LanguageController::GetStringForEntryByGUID(guid), {value});
}

} // namespace

// The field and its label change together here; assigning score directly would leave the old
// number on screen.
void ZuvManager::SetScore(int value) {
    score = value;
    SetText(scoreUi, std::to_string(value));
}

void ZuvManager::SetLives(int value) {
    lives = value;
    SetText(livesUi, Localized(LivesGuid, std::to_string(value)));
}

void ZuvManager::OnEnable() { Subscribe(true); }
void ZuvManager::OnDisable() { Subscribe(false); }

// The two branches must list the same pairs. The events belong to the classes and outlive this
// object, so a handler added without its matching removal would stay registered after the manager
// is disabled.
void ZuvManager::Subscribe(bool on) {
    if (on) {
        MessageZuv::RequestPlayerReferenceEvent.Add(this, &ZuvManager::ReturnPlayerReference);
        RoomChangeZuv::RoomChangeEvent.Add(this, &ZuvManager::RoomChange);
        ZuvSpawnPt::SpawnKillerEvent.Add(this, &ZuvManager::ChaseMusicOn);
        ZuvKiller::DespawnEvent.Add(this, &ZuvManager::ChaseMusicOff);
        ZuvKiller::KillPlayerEvent.Add(this, &ZuvManager::Death);
        ZuvKey::KeyPickupEvent.Add(this, &ZuvManager::KeyPickup);
        ZuvExit::ExitLevelEvent.Add(this, &ZuvManager::ExitLevel);
        ZuvExit::NoKeysExitEvent.Add(this, &ZuvManager::NoKeyExitLevel);
        ScareSoundTriggerZuv::PlayScareSoundEvent.Add(this, &ZuvManager::PlayScareSound);
        HealthPickupZuv::HealthPickupEvent.Add(this, &ZuvManager::HealthPickup);
    } else {
        MessageZuv::RequestPlayerReferenceEvent.Remove(this, &ZuvManager::ReturnPlayerReference);
        RoomChangeZuv::RoomChangeEvent.Remove(this, &ZuvManager::RoomChange);
        ZuvSpawnPt::SpawnKillerEvent.Remove(this, &ZuvManager::ChaseMusicOn);
        ZuvKiller::DespawnEvent.Remove(this, &ZuvManager::ChaseMusicOff);
        ZuvKiller::KillPlayerEvent.Remove(this, &ZuvManager::Death);
        ZuvKey::KeyPickupEvent.Remove(this, &ZuvManager::KeyPickup);
        ZuvExit::ExitLevelEvent.Remove(this, &ZuvManager::ExitLevel);
        ZuvExit::NoKeysExitEvent.Remove(this, &ZuvManager::NoKeyExitLevel);
        ScareSoundTriggerZuv::PlayScareSoundEvent.Remove(this, &ZuvManager::PlayScareSound);
        HealthPickupZuv::HealthPickupEvent.Remove(this, &ZuvManager::HealthPickup);
    }
}

// The answer comes through the callback before this returns. With no player set, or an empty
// callback, the asker hears nothing.
void ZuvManager::ReturnPlayerReference(const MessageZuv::PlayerCallback& callback) {
    if (Mirel* avatar = player.Get(); avatar && callback) callback(*avatar);
}

// The flag is kept here as well as on the avatar, because Update and the coin check read this
// copy. Start hands it to the avatar again, which covers a value set before then.
void ZuvManager::InputToggle(bool toggle) {
    if (Mirel* avatar = player.Get()) avatar->InputToggle = toggle;
    inputToggle = toggle;
}

void ZuvManager::Start() {
    nh::InputSystem& input = nh::InputSystem::Of(world());
    reInput = input.GetPlayer(0);
    if (Mirel* avatar = player.Get()) avatar->InputToggle = inputToggle;
    // Whether an icon is active doubles as the record of the keys collected: KeyPickup switches it
    // on, checkUnlocked counts it and a maze load clears it.
    keyUiDict = {
        {ZuvKey::KeyType::blue, blueKeyUi}, {ZuvKey::KeyType::red, redKeyUi}, {ZuvKey::KeyType::yellow, yellowKeyUi}};
    // Gameplay has only an enter step, as from there on the events drive it. Building the machine
    // enters no state; the delayed call at the end of Start does that.
    fsm = nh::StateMachine<States, ZuvManager>(*this,
                                               {{States::TitleScreen, &ZuvManager::TitleScreen_Enter,
                                                 &ZuvManager::TitleScreen_Update, &ZuvManager::TitleScreen_Exit},
                                                {States::Gameplay, &ZuvManager::Gameplay_Enter, nullptr, nullptr}});
    // Splits the text at line breaks. "Ann\nBob" first gives "Ann" from 0 to the break at 3, then
    // "Bob" from 4 to the end. The piece after the last break is kept even when empty, so an empty
    // text gives one empty name and the list holds at least one entry.
    patrons.clear();
    size_t from = 0;
    while (true) {
        const size_t end = patronsText.find('\n', from);
        patrons.push_back(patronsText.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    SetText(speedUi, Localized(SpeedGuid, "0"));
    // After every part of the mini-game has started (the killer hides itself in its own start).
    nh::Scheduler::CallDelayed(0.0f, [self = nh::Ref<ZuvManager>(this)] {
        if (ZuvManager* manager = self.Get()) manager->fsm.ChangeState(States::TitleScreen);
    });
}

void ZuvManager::Update() {
    // The cabinet is left with Escape or Back; a mini-game never ends the application.
    if (inputToggle && reInput && (reInput->GetButtonDown("Quit") || reInput->GetButtonDown("Menu")))
        OnLeaveEvent.Invoke();
    fsm.Update();
}

// Reached at the start, after a game over and after the ending, so it switches off whatever any of
// those may have left showing before it brings up the title.
void ZuvManager::TitleScreen_Enter() {
    for (const auto& maze : mazes) SetObjectActive(maze, false);
    for (const auto& key : keys) SetObjectActive(key, false);
    SetObjectActive(exitPt, false);
    SetObjectActive(player, false);
    if (nh::GameObject* view = camera.Get(); view && cameraPtTitle)
        view->transform().SetPosition(cameraPtTitle->position());
    SetLives(0);
    SetScore(0);
    // Lets a coin be taken again; the flag has stayed set since the last one.
    isBusyTitle = false;
    SetActive(gameoverUi, false);
    SetActive(endingScreen, false);
    SetActive(titleScreen, true);
    // Besides silencing the chase, this starts the ambient sound, so the title screen has it too.
    ChaseMusicOff(0);
    // The handle is kept so that TitleScreen_Exit can stop the loop.
    switchScreensHandle = nh::Scheduler::Run(AttractLoop(this));
}

// One round lasts twelve seconds, seven on the maze screen and five on the credits. The loop has
// no end of its own: it runs until its handle is killed or the manager is found gone after the
// second wait.
nh::Routine ZuvManager::AttractLoop(nh::Ref<ZuvManager> self) {
    while (true) {
        if (ZuvManager* manager = self.Get()) manager->killerScreen();
        co_await nh::WaitSeconds(7.0f);
        if (ZuvManager* manager = self.Get()) manager->creditsScreen();
        co_await nh::WaitSeconds(5.0f);
        if (!self) co_return;
    }
}

void ZuvManager::killerScreen() {
    SetObjectActive(patronsUi, false);
    SetActive(mazeTitleScreen, true);
    // Scanned once the title maze is on and before the killer gets a target, so that its paths fit
    // what is active now.
    nh::GridPathfinding::Of(world()).Scan();
    SetObjectActive(killer, true);
    // A demo still running from an earlier round would go on choosing targets for the same killer.
    nh::Scheduler::Kill(killerDemoHandle);
    killerDemoHandle = nh::Scheduler::Run(KillerDemo(this));
}

// Sends the killer to one random target after another. A round ends when the killer comes within
// one unit of its target, and the routine ends when the manager or killer is gone or there are no
// targets.
nh::Routine ZuvManager::KillerDemo(nh::Ref<ZuvManager> self) {
    while (true) {
        ZuvManager* manager = self.Get();
        if (!manager) co_return;
        ZuvKiller* killer = manager->killer.Get();
        if (!killer || manager->killerTargetsRandom.empty()) co_return;
        nh::Transform* target = Pick(manager->killerTargetsRandom).Get();
        killer->SetPathTarget(target);
        co_await nh::WaitUntil([self, target] {
            const ZuvManager* m = self.Get();
            const ZuvKiller* k = m ? m->killer.Get() : nullptr;
            // A missing killer or an empty target also ends the wait, so the loop can stop or
            // choose again instead of waiting for an arrival that cannot happen.
            return !k || !target || (k->transform().position() - target->position()).magnitude() < 1.0f;
        });
        // Puts at least one frame between two picks, even when the new target is already within
        // reach, as when the same one is drawn twice running.
        co_await nh::NextFrame();
    }
}

void ZuvManager::creditsScreen() {
    SetActive(mazeTitleScreen, false);
    SetObjectActive(killer, false);
    nh::Scheduler::Kill(killerDemoHandle);
    if (nh::TextMesh* credits = patronsUi.Get(); credits && !patrons.empty()) {
        credits->text.clear();
        // Names are drawn with repeats allowed, so a list shorter than twenty still fills the
        // screen and a name can show up twice.
        for (int i = 0; i < 20; ++i) credits->text += Pick(patrons) + "\n";
        credits->gameObject().SetActive(true);
    }
}

void ZuvManager::TitleScreen_Update() {
    if (reInput && reInput->GetButtonDown("InsertCoin") && inputToggle && !isBusyTitle) InsertCoin();
}

void ZuvManager::InsertCoin() {
    // Stays set through the delay below, so TitleScreen_Update takes no second coin while the
    // change to gameplay is pending.
    isBusyTitle = true;
    Play(insertCoin);
    nh::Scheduler::CallDelayed(1.2f, [self = nh::Ref<ZuvManager>(this)] {
        if (ZuvManager* manager = self.Get()) manager->fsm.ChangeState(States::Gameplay);
    });
}

void ZuvManager::TitleScreen_Exit() {
    SetObjectActive(killer, false);
    SetActive(titleScreen, false);
    SetActive(mazeTitleScreen, false);
    SetObjectActive(patronsUi, false);
    // Left running, these two would bring the title maze, the credits and the demo killer back up
    // in the middle of a game.
    nh::Scheduler::Kill(switchScreensHandle);
    nh::Scheduler::Kill(killerDemoHandle);
}

void ZuvManager::Gameplay_Enter() {
    Play(ambient);
    // The number counts spare lives, since Death ends the game only below zero. Without pickups
    // the deaths go 2 to 1, 1 to 0 and 0 to -1, so the third one is the last.
    SetLives(2);
    mazeNumber = 0;
    if (!mazes.empty()) LoadMaze(mazes.front().Get());
}

// An empty maze is ignored, which leaves the present maze and any load under way as they are. A
// new load replaces one still running, so two routines do not place the keys and the exit at once.
void ZuvManager::LoadMaze(ZuvMaze* maze) {
    if (!maze) return;
    nh::Scheduler::Kill(loadHandle_);
    loadHandle_ = nh::Scheduler::Run(LoadMazeRoutine(this, maze));
}

// Runs in three stretches split by waits: swap the mazes, show the optional text, then set up the
// room, keys, exit, killer and avatar. The avatar comes to life last, when the rest is in place.
nh::Routine ZuvManager::LoadMazeRoutine(nh::Ref<ZuvManager> self, nh::Ref<ZuvMaze> mazeRef) {
    ZuvManager* manager = self.Get();
    ZuvMaze* maze = mazeRef.Get();
    if (!manager || !maze) co_return;
    // Has to come before mazeCurrent is replaced, as that is the only hold on the old maze here.
    // When the same maze is loaded again it goes off and comes back on below.
    if (ZuvMaze* loaded = manager->mazeCurrent.Get()) loaded->gameObject().SetActive(false);
    manager->mazeCurrent = maze;
    if (Mirel* avatar = manager->player.Get(); avatar && maze->StartPt)
        avatar->transform().SetPosition(maze->StartPt->position());
    maze->SetReferences();
    maze->gameObject().SetActive(true);
    manager->exitUnlocked = false;
    co_await nh::NextFrame();

    // Both pointers are fetched again because either object may have been destroyed during the
    // wait.
    if (!(manager = self.Get()) || !(maze = mazeRef.Get())) co_return;
    // The text is optional. A maze that has one hides its rooms and the player for two seconds so
    // that the text stands alone; a maze without one goes straight on.
    if (nh::GameObject* text = maze->TextDisplayBetweenLevels.Get()) {
        for (const ZuvMaze::Room& room : maze->Rooms) SetActive(room.room, false);
        SetObjectActive(manager->player, false);
        text->SetActive(true);
        co_await nh::WaitSeconds(2.0f);
        if (!(manager = self.Get()) || !(maze = mazeRef.Get())) co_return;
        if (nh::GameObject* shown = maze->TextDisplayBetweenLevels.Get()) shown->SetActive(false);
    }
    // RoomChange ignores a change to the current room. Going from room 0 of one maze to room 0 of
    // the next would count as no change and leave the new maze's rooms and camera unset, so the
    // number is made invalid first.
    manager->roomCurrent = -1;
    manager->RoomChange(maze->StartingRoom);
    manager->KeysPlaceRandom();
    manager->ExitPlaceRandom();
    for (const auto& [type, icon] : manager->keyUiDict) SetActive(icon, false);
    for (const auto& key : manager->keys)
        if (ZuvKey* k = key.Get())
            if (auto* fog = k->gameObject().GetComponent<TileVisibleWhenPlayerClose>()) fog->Reset();
    if (nh::Transform* exit = manager->exitPt.Get()) {
        for (TileVisibleWhenPlayerClose* fog : exit->gameObject().GetComponentsInChildren<TileVisibleWhenPlayerClose>())
            fog->Reset();
        // Only the exit's own sprite goes white; the sprite on its first child keeps the maze
        // colour given by ExitPlaceRandom.
        if (auto* sprite = exit->gameObject().GetComponent<nh::SpriteRenderer>()) sprite->color = nh::Color::white();
    }
    manager->ChaseMusicOff(0);
    // The killer is shared by the mazes, so its times and speed are taken over at each load. It
    // starts hidden.
    if (ZuvKiller* killer = manager->killer.Get()) {
        killer->gameObject().SetActive(false);
        killer->ChaseTime = maze->ChaseTime;
        killer->SafeTime = maze->SafeTime;
        killer->RunSpeed = maze->ChaseSpeed;
        killer->SetPathTarget(manager->player ? &manager->player->transform() : nullptr);
    }
    manager->ChaseMusicOff(0);
    if (Mirel* avatar = manager->player.Get()) {
        avatar->gameObject().SetActive(true);
        avatar->Alive();
    }
}

// Asking for the room already shown does nothing, so touching a doorway that belongs to it costs
// no new scan. A number outside the list is logged and the shown room stays.
void ZuvManager::RoomChange(int room) {
    if (room == roomCurrent) return;
    ZuvMaze* maze = mazeCurrent.Get();
    if (!maze || room < 0 || room >= static_cast<int>(maze->Rooms.size())) {
        nh::Log::Warning("ZuvManager: no room ", room, " in the maze ", maze ? maze->gameObject().name() : "(none)");
        return;
    }
    roomCurrent = room;
    // Every room goes off before one comes on, so whichever was active, exactly one is left
    // showing.
    for (const ZuvMaze::Room& each : maze->Rooms) SetActive(each.room, false);
    const ZuvMaze::Room& shown = maze->Rooms[size_t(room)];
    SetActive(shown.room, true);
    if (nh::GameObject* view = camera.Get(); view && shown.CameraPt)
        view->transform().SetPosition(shown.CameraPt->position());
    // Must follow the switch above: the scan reads the active walls, and an earlier one would give
    // the killer paths around the previous room.
    nh::GridPathfinding::Of(world()).Scan();
}

void ZuvManager::KeysPlaceRandom() {
    ZuvMaze* maze = mazeCurrent.Get();
    if (!maze) return;
    // Seeded from the clock, apart from Draws with its fixed seed, so the places of the keys can
    // differ from one run of the program to the next.
    nh::RandomGenerator generator(static_cast<uint32_t>(nh::WallClock::Millisecond()));
    // After the shuffle, key i takes point i, so no point is used twice: three keys and five
    // points fill the first three places of the new order. The list itself is reordered, which
    // does no harm as SetReferences compares its entries without regard to order.
    UsefulMethods::Shuffle(maze->KeyPts, generator);
    for (size_t i = 0; i < keys.size(); ++i) {
        ZuvKey* key = keys[i].Get();
        nh::Transform* point = i < maze->KeyPts.size() ? maze->KeyPts[i].Get() : nullptr;
        if (!key) continue;
        if (!point) {
            // A maze with fewer key points than keys leaves the rest out rather than stacking them.
            nh::Log::Warning("ZuvManager: the maze ", maze->gameObject().name(), " has no key point for key ", i);
            key->gameObject().SetActive(false);
            continue;
        }
        key->transform().SetPosition(point->position());
        // Under the point's parent, the room in a built maze, the key shows and hides together
        // with that room.
        key->transform().SetParent(point->parent());
        key->gameObject().SetActive(true);
    }
}

void ZuvManager::ExitPlaceRandom() {
    ZuvMaze* maze = mazeCurrent.Get();
    nh::Transform* exit = exitPt.Get();
    if (!maze || !exit) return;
    if (exit->childCount() > 0)
        if (auto* sprite = exit->GetChild(0)->gameObject().GetComponent<nh::SpriteRenderer>())
            sprite->color = maze->MazeColor;
    if (maze->ExitPts.empty()) {
        nh::Log::Warning("ZuvManager: the maze ", maze->gameObject().name(), " has no exit point");
        return;
    }
    nh::Transform* point = Pick(maze->ExitPts).Get();
    if (!point) return;
    exit->SetPosition(point->position());
    // As with the keys, the exit moves into the room of its point and is seen only while that room
    // is shown.
    exit->SetParent(point->parent());
    // The chosen point has a hatch picture of its own in a built maze, which would otherwise lie
    // on the same spot as the real exit.
    point->gameObject().SetActive(false);
    exit->gameObject().SetActive(true);
}

void ZuvManager::KeyPickup(ZuvKey::KeyType key) {
    if (AudioSourceRandom* sound = keyPickup.Get()) sound->PlayRandom();
    // The icon must be on before checkUnlocked runs, because the active icons are what it counts.
    for (const auto& [type, icon] : keyUiDict)
        if (type == key) SetActive(icon, true);
    SetScore(score + 1000);
    checkUnlocked();
}

// More than two means all three icons. A second key of one colour adds nothing, since its icon is
// already on, and an icon left unset can never count. The flag lasts until the next maze load, so
// a death does not lock the exit again.
void ZuvManager::checkUnlocked() {
    int shown = 0;
    for (const auto& [type, icon] : keyUiDict) shown += icon && icon->activeSelf();
    if (shown > 2) exitUnlocked = true;
}

// Reaching the exit without all the keys is ignored.
void ZuvManager::ExitLevel() {
    if (exitUnlocked) NoKeyExitLevel();
}

// Moves on without asking about keys; ExitLevel comes through here once it has checked them. With
// three mazes the number goes 0, 1, 2 and then stays, as 3 is not below 3.
void ZuvManager::NoKeyExitLevel() {
    if (mazeNumber + 1 < static_cast<int>(mazes.size())) {
        ++mazeNumber;
        LoadMaze(mazes[size_t(mazeNumber)].Get());
    }
}

// A life is taken at once, and what follows waits a second and a half: a restart of the maze while
// lives are zero or more, otherwise the title screen. The outer game hears of the game over at
// once, before that wait.
void ZuvManager::Death() {
    SetLives(lives - 1);
    const nh::Ref<ZuvManager> self(this);
    if (lives < 0) {
        OnGameOverEvent.Invoke();
        SetActive(gameoverUi, true);
        nh::Scheduler::CallDelayed(1.5f, [self] {
            if (ZuvManager* manager = self.Get()) manager->fsm.ChangeState(States::TitleScreen);
        });
        nh::Scheduler::CallDelayed(1.5f, [self] {
            if (ZuvManager* manager = self.Get()) manager->ChaseMusicOff(0);
        });
    } else {
        nh::Scheduler::CallDelayed(1.5f, [self] {
            if (ZuvManager* manager = self.Get()) manager->restartLevel();
        });
    }
}

// Puts back the room, the avatar and the killer only. Score, collected keys, the place of the exit
// and its lock stay as they were, unlike in a fresh load.
void ZuvManager::restartLevel() {
    ZuvMaze* maze = mazeCurrent.Get();
    if (!maze) return;
    ChaseMusicOff(0);
    // Forces the room change through even if the player died in the starting room.
    roomCurrent = -1;
    RoomChange(maze->StartingRoom);
    if (maze->TurnOffSpritesEachLife) maze->ResetSprites();
    if (Mirel* avatar = player.Get()) {
        if (maze->StartPt) avatar->transform().SetPosition(maze->StartPt->position());
        avatar->Alive();
    }
    ChaseMusicOff(0);
    if (ZuvKiller* k = killer.Get()) k->Despawn();
}

void ZuvManager::HealthPickup(int extra) {
    SetLives(lives + extra);
    Play(healthPickup);
}

void ZuvManager::PlayScareSound() {
    nh::AudioSource* source = scareSoundAudio.Get();
    if (!source || scareSounds.empty()) return;
    // With a single clip there is nothing to swap it with: it plays every time.
    if (scareSounds.size() > 1) {
        // The clip at the front is the one played last, and the draw leaves it out, so no clip
        // plays twice running. From {a, b, c} the draw gives 1 or 2; a 2 turns the list into {c,
        // b, a}, c plays, and the next draw is between b and a.
        const int i = Draws().Range(1, static_cast<int>(scareSounds.size()));
        UsefulMethods::Swap(scareSounds, i, 0);
    }
    source->SetClip(scareSounds.front());
    source->Play();
}

// The ambient sound gives way to the jump scare at once; the looping scream and the heartbeat join
// a second later.
void ZuvManager::ChaseMusicOn(nh::Transform* /*ignore*/) {
    Stop(ambient);
    Play(jumpScare);
    nh::Scheduler::CallDelayed(1.0f, [self = nh::Ref<ZuvManager>(this)] {
        ZuvManager* manager = self.Get();
        if (!manager) return;
        if (AudioSourceRandom* scream = manager->killerScream.Get()) scream->PlayLoopRandom();
        Play(manager->heartbeat);
    });
}

// The scream and heartbeat stop now, and the ambient sound returns after safeTimer seconds. Zero
// still goes through the scheduler like any other delay.
void ZuvManager::ChaseMusicOff(float safeTimer) {
    if (AudioSourceRandom* scream = killerScream.Get()) scream->Stop();
    Stop(heartbeat);
    nh::Scheduler::CallDelayed(safeTimer, [self = nh::Ref<ZuvManager>(this)] {
        if (ZuvManager* manager = self.Get()) Play(manager->ambient);
    });
}

// Shows the ending screen for ten seconds, then goes back to the title, which hides it.
// OnGameOverEvent is raised here too, so the outer game gets the same signal for a win as for a
// loss, only at the end of the wait.
void ZuvManager::Ending() {
    if (ZuvMaze* maze = mazeCurrent.Get()) maze->gameObject().SetActive(false);
    SetObjectActive(player, false);
    SetActive(endingScreen, true);
    if (AchievementManager* achievements = AchievementManager::instance.Get())
        achievements->UnlockAchievement(EndingAchievement);
    // A delayed call of no object, never cancelled: a manager gone by then raises nothing.
    nh::Scheduler::CallDelayed(10.0f, [self = nh::Ref<ZuvManager>(this)] {
        if (ZuvManager* manager = self.Get()) {
            manager->OnGameOverEvent.Invoke();
            manager->fsm.ChangeState(States::TitleScreen);
        }
    });
}
