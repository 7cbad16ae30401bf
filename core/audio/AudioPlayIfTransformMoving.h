#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioSource;
class Transform;
class Routine;
} // namespace nh

// Plays its source only while its object moves: stopped in the first frame it stands still.
class AudioPlayIfTransformMoving : public nh::Component {
public:
    nh::Ref<nh::AudioSource> audioSource;
    nh::Ref<nh::Transform> cachedTransform;
    nh::Vector3 previousPosition;

protected:
    void Start() override;

private:
    nh::Routine Watch();
};
