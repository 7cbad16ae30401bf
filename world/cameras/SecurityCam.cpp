/*
 * One endless coroutine, Sweep, turns the camera, and the handle rotRoutine is what the other
 * methods act on. Start creates the routine and pauses it at once, Play and Stop resume and pause
 * it, and End and OnDestroy kill it and clear the handle. The motor sound is started and stopped
 * from inside the sweep, so it follows the turns.
 */
#include "world/cameras/SecurityCam.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"

NH_REGISTER(SecurityCam, "SecurityCam")
    .Field("rotationStart", &SecurityCam::rotationStart)
    .Field("rotationEnd", &SecurityCam::rotationEnd)
    .Field("rotationChangeDelay", &SecurityCam::rotationChangeDelay)
    .Field("rotationDuration", &SecurityCam::rotationDuration)
    .Field("cameraAudio", &SecurityCam::cameraAudio)
    .Field("cameraFootage", &SecurityCam::cameraFootage)
    .Field("EndDisableObjects", &SecurityCam::EndDisableObjects)
    .Op("Play", &SecurityCam::Play)
    .Op("Stop", &SecurityCam::Stop)
    .Op("End", &SecurityCam::End);

void SecurityCam::OnEnable() {
    if (nh::GameObject* footage = cameraFootage.Get()) footage->SetActive(true);
}

void SecurityCam::OnDisable() {
    if (nh::GameObject* footage = cameraFootage.Get()) footage->SetActive(false);
}

void SecurityCam::Start() {
    // The sweep's tweens aim at absolute local angles, while this turn adds to the placed
    // rotation. From identity and a start yaw of -30 both agree on -30; placed at 10, the camera
    // would begin at -20 and come back to -30.
    transform().SetLocalRotation(transform().localRotation() * nh::Quaternion::Euler(rotationStart));
    // The routine's first step runs inside Run and waits in the first pause, where Stop holds it.
    rotRoutine = nh::Scheduler::RunLinked(Sweep(), *this);
    Stop();
}

void SecurityCam::OnDestroy() {
    // The kill is asked for only while a world still exists; the handle is cleared either way.
    if (rotRoutine && nh::World::CurrentOrNull()) nh::Scheduler::Kill(rotRoutine);
    rotRoutine = {};
}

nh::Routine SecurityCam::Sweep() {
    while (true) {
        co_await nh::WaitSeconds(rotationChangeDelay);
        MotorOn();
        // The tween is not awaited. The wait below lasts the same rotationDuration, which is what
        // makes the motor stop as the turn ends. With both times at 1 s, a full round takes 4 s.
        nh::TweenLocalRotate(transform(), rotationEnd, rotationDuration, nh::RotateMode::Fast);
        co_await nh::WaitSeconds(rotationDuration);
        MotorOff();
        co_await nh::WaitSeconds(rotationChangeDelay);
        MotorOn();
        nh::TweenLocalRotate(transform(), rotationStart, rotationDuration, nh::RotateMode::Fast);
        co_await nh::WaitSeconds(rotationDuration);
        MotorOff();
    }
}

void SecurityCam::MotorOn() {
    nh::AudioSource* motor = cameraAudio.Get();
    if (motor && motor->gameObject().activeInHierarchy()) motor->Play();
}

void SecurityCam::MotorOff() {
    if (nh::AudioSource* motor = cameraAudio.Get()) motor->Stop();
}

void SecurityCam::Play() {
    if (!ended_) nh::Scheduler::Resume(rotRoutine);
}

void SecurityCam::Stop() {
    nh::Scheduler::Pause(rotRoutine);
    MotorOff();
}

void SecurityCam::End() {
    // Nothing here clears this flag, so Play stays without effect from now on, even if End came
    // before Start made the routine.
    ended_ = true;
    nh::Scheduler::Kill(rotRoutine);
    rotRoutine = {};
    MotorOff();
    for (const nh::Ref<nh::GameObject>& ref : EndDisableObjects) {
        nh::GameObject* object = ref.Get();
        if (!object) continue;
        nh::Log::Info(object->name(), " disable!");
        object->SetActive(false);
    }
}
