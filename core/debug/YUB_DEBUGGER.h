#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

class DynamicResolution;

namespace nh {
class GameObject;
class GraphOwner;
class Rigidbody;
class Text;
class Transform;
} // namespace nh

// The hidden developer overlay: no menu opens it. Holding Left Control + Left Alt + Page Up opens it,
// Left Control + Left Alt + Page Down closes it. While open, game time stands still and the cursor is
// free; its panel (scene data) binds buttons and fields to the operations below: the frame-rate
// readout, invulnerability, ammunition and lock-pick cheats, teleports, spawning items, waking rigid
// bodies, switching the player's mode, the killer's graph events, render scale and DPI, photo mode and an
// achievement. The flags keep their values while it is closed.
class YUB_DEBUGGER : public nh::Component {
public:
    nh::Ref<nh::Text> DebugOutput;
    nh::Ref<nh::Text> fpsText;
    nh::Ref<nh::GameObject> DebugUI;
    nh::Ref<nh::Component> playerHealth; // the player's fpsHealth
    nh::Ref<nh::Transform> player;
    nh::Ref<nh::GraphOwner> SlasherFSM;
    bool fpsCountOn = false;
    int avgFrameRate = 0;
    bool godMode = false;
    nh::Ref<DynamicResolution> dynamic;

    void ToggleDebug(bool open);
    void SetOutput(std::string text);
    void ChangeDPI(float value);
    void ChangeQuality() {}
    void ChangeResolution(float value);
    void SetRBAwake(nh::Rigidbody* body);
    // Drops a copy of the named template in front of the player's feet.
    void SetItemLocation(std::string templateName);
    void AddPaperclips(int count);
    void EnableObject(nh::GameObject* object);
    void DisableObject(nh::GameObject* object);
    void PlaceTrap();
    void ToggleHealth(bool on);
    void ToggleFPS(bool on) { fpsCountOn = on; }
    void Teleport(nh::Transform* to);
    void SlasherSendEvent(std::string eventName);
    void UnlockPhotoMode();
    void ResetAchievements() {}
    void UnlockMediumAchievement();
    void AddBullets();
    void AddOneBullet();
    void RemoveBullets();
    void MousePuzzleState();
    void CantMoveState();
    void CutsceneState();
    void ItemCutsceneState();
    void NormalState();

protected:
    void Update() override;
    void OnDestroy() override;
};
