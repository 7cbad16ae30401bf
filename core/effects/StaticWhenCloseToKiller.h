#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class GameObject;
class Transform;
} // namespace nh

// Static on the screen and a glitch sound while the killer is within 6 m of the player. With either
// transform missing (no killer in the scene yet) it leaves both as they are.
class StaticWhenCloseToKiller : public nh::Component {
public:
    static constexpr float StaticDistance = 6.0f;

    nh::Ref<nh::Transform> Killer;
    nh::Ref<nh::Transform> Player;
    nh::Ref<nh::GameObject> GlitchAudio;
    nh::Ref<nh::GameObject> VHSStatic;

protected:
    void Update() override;
};
