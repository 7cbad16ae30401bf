#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioSource;
class GameObject;
class Transform;
} // namespace nh

namespace OrsolinClone {

// A door that opens by changing its scale. The killer walking into it opens it (Message.DoorOpenEvent
// for its own transform) and it closes again once the killer is more than distAutoClose away; a door the
// player opened (OpenClose) stays open until the player closes it. Without a killer in the scene nothing
// closes it by distance.
class DoorKillerSlide : public nh::Component {
public:
    static constexpr float KillerOpenSeconds = 0.25f;
    static constexpr float MoveSeconds = 1.0f;
    static constexpr float ManualOpenSeconds = 2.0f;

    nh::Ref<nh::GameObject> killer;
    float distAutoClose = 2;
    nh::Vector3 doorOpenScale = nh::Vector3::one();
    nh::Ref<nh::AudioSource> doorOpenAudio;
    bool isBusy = false;
    bool openByPlayer = false;

    void DoorOpen(nh::Transform* const& doorHit, const nh::Vector3& direction, const float& force);
    void OpenClose();
    void OpenCloseManually();

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void PlaySound();
    void ScaleTo(nh::Vector3 scale, float seconds);
    void Close();
    bool listening_ = false;
};

} // namespace OrsolinClone
