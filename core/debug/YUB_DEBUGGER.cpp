/*
 * Runs a developer overlay from a per-frame key poll and from operations that scene data calls by
 * name. Update refreshes the frame-rate text, checks the two key chords and tops up health, while
 * the operations act once per call. References to scene objects are tested before use, so a
 * missing one is skipped. Several operations write state shared with the rest of the game: the
 * time scale, the cursor, the bullet and lock-pick counts, the achievement file and the world's
 * DebugCheats flag, which OnDestroy clears again.
 */
#include "core/debug/YUB_DEBUGGER.h"

#include "core/achievements/AchievementManager.h"
#include "core/debug/DebugCheats.h"
#include "core/hub/Message.h"
#include "core/modes/PhotoModeControl.h"
#include "core/platform/DynamicResolution.h"
#include "core/save/SaveFile.h"
#include "core/tables/GlobalData.h"
#include "engine/base/Log.h"
#include "engine/data/Instantiate.h"
#include "engine/graph/GraphOwner.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "interactables/decl/BulletReserve.h"
#include "interactables/decl/LockpickItem.h"

// Scene data binds to these strings, so a renamed method must keep its old string here. fpsCountOn
// and godMode are not listed as fields: they start false and change through ToggleFPS and
// ToggleHealth.
NH_REGISTER(YUB_DEBUGGER, "YUB_DEBUGGER")
    .Field("DebugOutput", &YUB_DEBUGGER::DebugOutput)
    .Field("fpsText", &YUB_DEBUGGER::fpsText)
    .Field("DebugUI", &YUB_DEBUGGER::DebugUI)
    .Field("playerHealth", &YUB_DEBUGGER::playerHealth)
    .Field("player", &YUB_DEBUGGER::player)
    .Field("SlasherFSM", &YUB_DEBUGGER::SlasherFSM)
    .Field("dynamic", &YUB_DEBUGGER::dynamic)
    .Op("ToggleDebug", &YUB_DEBUGGER::ToggleDebug)
    .Op("SetOutput", &YUB_DEBUGGER::SetOutput)
    .Op("ChangeDPI", &YUB_DEBUGGER::ChangeDPI)
    .Op("ChangeQuality", &YUB_DEBUGGER::ChangeQuality)
    .Op("ChangeResolution", &YUB_DEBUGGER::ChangeResolution)
    .Op("SetRBAwake", &YUB_DEBUGGER::SetRBAwake)
    .Op("SetItemLocation", &YUB_DEBUGGER::SetItemLocation)
    .Op("AddPaperclips", &YUB_DEBUGGER::AddPaperclips)
    .Op("EnableObject", &YUB_DEBUGGER::EnableObject)
    .Op("DisableObject", &YUB_DEBUGGER::DisableObject)
    .Op("PlaceTrap", &YUB_DEBUGGER::PlaceTrap)
    .Op("ToggleHealth", &YUB_DEBUGGER::ToggleHealth)
    .Op("ToggleFPS", &YUB_DEBUGGER::ToggleFPS)
    .Op("Teleport", &YUB_DEBUGGER::Teleport)
    .Op("SlasherSendEvent", &YUB_DEBUGGER::SlasherSendEvent)
    .Op("UnlockPhotoMode", &YUB_DEBUGGER::UnlockPhotoMode)
    .Op("ResetAchievements", &YUB_DEBUGGER::ResetAchievements)
    .Op("UnlockMediumAchievement", &YUB_DEBUGGER::UnlockMediumAchievement)
    .Op("AddBullets", &YUB_DEBUGGER::AddBullets)
    .Op("AddOneBullet", &YUB_DEBUGGER::AddOneBullet)
    .Op("RemoveBullets", &YUB_DEBUGGER::RemoveBullets)
    .Op("MousePuzzleState", &YUB_DEBUGGER::MousePuzzleState)
    .Op("CantMoveState", &YUB_DEBUGGER::CantMoveState)
    .Op("CutsceneState", &YUB_DEBUGGER::CutsceneState)
    .Op("ItemCutsceneState", &YUB_DEBUGGER::ItemCutsceneState)
    .Op("NormalState", &YUB_DEBUGGER::NormalState);

namespace {

// Three keys held together; a build setting, not data.
constexpr const char* OpenChord[] = {"Left Control", "Left Alt", "Page Up"};
constexpr const char* CloseChord[] = {"Left Control", "Left Alt", "Page Down"};

// The array size is deduced, so a chord can have another length without a change here. It tests
// keys that are down now, not keys pressed this frame, so they can be pressed in any order.
template <size_t N>
bool Held(const nh::InputSystem& input, const char* const (&keys)[N]) {
    for (const char* key : keys)
        if (!input.GetKey(key)) return false;
    return true;
}

// Call this after writing the count, so that a listener reading BulletReserve sees the new value.
void RaiseBulletCountChange() { Message::BulletCountChange.Raise(); }

// Only raises the message. The overlay stores no mode itself, so the switch is up to the
// listeners.
void Announce(OrsolinClone::PlayerMode mode) { Message::PlayerStateChangeEvent.Raise(mode); }

} // namespace

void YUB_DEBUGGER::Update() {
    if (fpsCountOn) {
        // Unscaled time is needed because the open overlay sets the time scale to 0. A frame of
        // 0.016 s gives 62.5, cut to 62; a zero step shows 0 instead of dividing by it.
        const float dt = nh::Time::unscaledDeltaTime();
        avgFrameRate = dt > 0 ? int(1.0f / dt) : 0;
        if (nh::Text* text = fpsText.Get()) text->SetText(std::to_string(avgFrameRate) + " FPS");
    } else if (nh::Text* text = fpsText.Get()) {
        // Wipes the last reading, which would otherwise stay on screen after the readout is
        // switched off.
        text->SetText("");
    }
    const nh::InputSystem& input = nh::InputSystem::Of(world());
    // ToggleDebug runs again on every frame the chord is held, so it must stay harmless to repeat.
    // With both chords down, closing comes second and wins.
    if (Held(input, OpenChord)) ToggleDebug(true);
    if (Held(input, CloseChord)) ToggleDebug(false);
    // The cast reaches the health through its interface, so core needs no knowledge of the
    // player's class; a component without that interface is skipped.
    if (godMode)
        if (auto* health = dynamic_cast<DebugPlayerHealth*>(playerHealth.Get())) health->SetHealth(100);
}

void YUB_DEBUGGER::OnDestroy() {
    // The flag belongs to the world and would outlast this component, leaving the player
    // invulnerable with no overlay to switch it off.
    if (godMode) DebugCheats::Of(world()).godMode = false;
}

void YUB_DEBUGGER::ToggleDebug(bool open) {
    if (nh::GameObject* panel = DebugUI.Get()) panel->SetActive(open);
    nh::InputSystem& input = nh::InputSystem::Of(world());
    if (open) {
        nh::Time::SetTimeScale(0);
        if (nh::Text* text = DebugOutput.Get()) text->SetText("Debug Output");
        input.SetCursorLockMode(nh::CursorLockMode::None);
        input.SetCursorVisible(true);
    } else {
        // Closing applies the default scale and a locked, hidden cursor, whatever was in force
        // before opening.
        nh::Time::SetTimeScale(GlobalData::DefaultTimeScale);
        input.SetCursorLockMode(nh::CursorLockMode::Locked);
        input.SetCursorVisible(false);
    }
}

void YUB_DEBUGGER::SetOutput(std::string text) {
    if (nh::Text* output = DebugOutput.Get()) output->SetText(std::move(text));
}

void YUB_DEBUGGER::ChangeDPI(float value) { nh::QualitySettings::SetResolutionScalingFixedDPIFactor(value); }

void YUB_DEBUGGER::ChangeResolution(float value) {
    if (DynamicResolution* d = dynamic.Get()) d->ChangeResolution(value);
}

void YUB_DEBUGGER::SetRBAwake(nh::Rigidbody* body) {
    if (!body) return;
    const std::string& name = body->gameObject().name();
    nh::Log::Info(name, " calling WakeUp!");
    nh::Log::Info(name, " is sleeping? ", body->IsSleeping());
    body->WakeUp();
    body->SetSleepThreshold(0);
    // Read again after waking, so the two log lines show whether the call took effect.
    nh::Log::Info(name, " is sleeping? after we called awake? ", body->IsSleeping());
}

void YUB_DEBUGGER::SetItemLocation(std::string templateName) {
    nh::Transform* owner = player.Get();
    if (!owner) return;
    nh::GameObject* item = nh::Instantiate(templateName, owner, owner->position(), owner->rotation());
    if (!item) {
        nh::Log::Warning("YUB_DEBUGGER: no template \"", templateName, "\" to spawn");
        return;
    }
    // The offset is set while the item is still the player's child, so it counts from the player:
    // for one at (5, 0, 3), unrotated and unscaled, the item lands at (5, 1, 3). Detached first,
    // it would sit at (0, 1, 0) in the world.
    item->transform().SetLocalPosition({0, 1, 0});
    item->transform().SetParent(nullptr, true);
    // A template may lack either part. Only a box collider is switched on; other collider kinds
    // stay as the template has them.
    if (auto* box = item->GetComponent<nh::BoxCollider>()) box->SetEnabled(true);
    if (auto* body = item->GetComponent<nh::Rigidbody>()) body->SetUseGravity(true);
}

void YUB_DEBUGGER::AddPaperclips(int count) { LockpickItem::lockpickCount += count; }

void YUB_DEBUGGER::EnableObject(nh::GameObject* object) {
    if (object) object->SetActive(true);
}

void YUB_DEBUGGER::DisableObject(nh::GameObject* object) {
    if (object) object->SetActive(false);
}

void YUB_DEBUGGER::PlaceTrap() {
    if (nh::GraphOwner* fsm = SlasherFSM.Get()) fsm->SendEvent("ThrowTrap");
}

void YUB_DEBUGGER::ToggleHealth(bool on) {
    // Both copies must change together: this one drives the top-up in Update and the cleanup in
    // OnDestroy, the world's one is what the health code consults.
    godMode = on;
    DebugCheats::Of(world()).godMode = on;
}

void YUB_DEBUGGER::Teleport(nh::Transform* to) {
    // Moves the position only; the player keeps facing the same way.
    if (nh::Transform* owner = player.Get(); owner && to) owner->SetPosition(to->position());
}

void YUB_DEBUGGER::SlasherSendEvent(std::string eventName) {
    if (nh::GraphOwner* fsm = SlasherFSM.Get()) fsm->SendEvent(eventName);
}

void YUB_DEBUGGER::UnlockPhotoMode() {
    // The count is stored and synced first, so the unlock is recorded even in a world without a
    // photo mode control. A control that is present gets the same 3 directly.
    SaveFile::GetAchievementFile().Save("cameraPiecesFound", 3);
    SaveFile::SyncAchievement();
    if (PhotoModeControl* photo = PhotoModeControl::Of(world())) photo->CheckIfUnlocked(3);
}

void YUB_DEBUGGER::UnlockMediumAchievement() {
    if (AchievementManager* manager = AchievementManager::instance.Get()) manager->UnlockAchievement("Medium");
}

void YUB_DEBUGGER::AddBullets() {
    BulletReserve::Bullets += 999;
    RaiseBulletCountChange();
}

void YUB_DEBUGGER::AddOneBullet() {
    BulletReserve::Bullets += 1;
    RaiseBulletCountChange();
}

void YUB_DEBUGGER::RemoveBullets() {
    BulletReserve::Bullets = 0;
    RaiseBulletCountChange();
}

void YUB_DEBUGGER::MousePuzzleState() { Announce(OrsolinClone::PlayerMode::MousePuzzle); }
void YUB_DEBUGGER::CantMoveState() { Announce(OrsolinClone::PlayerMode::CantMove); }
void YUB_DEBUGGER::CutsceneState() { Announce(OrsolinClone::PlayerMode::Cutscene); }
void YUB_DEBUGGER::ItemCutsceneState() { Announce(OrsolinClone::PlayerMode::ItemCutscene); }
void YUB_DEBUGGER::NormalState() { Announce(OrsolinClone::PlayerMode::Normal); }
