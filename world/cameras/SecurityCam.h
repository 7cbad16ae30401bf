#pragma once

#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class AudioSource;
class GameObject;
} // namespace nh

// A security camera that sweeps its local rotation between rotationStart and rotationEnd, pausing
// rotationChangeDelay scaled seconds at each end and taking rotationDuration for a turn, with its motor
// sound playing while it turns. Its footage screen shows while the camera is enabled.
//
// A camera starts paused at its start angle: it is first turned by rotationStart from its placed
// rotation, so mount it with an identity local rotation under the object that aims it. Play resumes the
// sweep from the step it was waiting in; Stop pauses it and silences the motor (a running turn still
// ends where it was going); End stops it for good and switches off EndDisableObjects. Scene events call
// all three.
class SecurityCam : public nh::Component {
public:
    nh::Vector3 rotationStart;
    nh::Vector3 rotationEnd;
    float rotationChangeDelay = 1;
    float rotationDuration = 1;
    nh::Ref<nh::AudioSource> cameraAudio;  // motor sound
    nh::Ref<nh::GameObject> cameraFootage; // the screen showing the feed
    nh::RoutineHandle rotRoutine;
    std::vector<nh::Ref<nh::GameObject>> EndDisableObjects;

    void Play();
    void Stop();
    void End();
    bool ended() const { return ended_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    nh::Routine Sweep();
    void MotorOn();
    void MotorOff();
    bool ended_ = false;
};
