#pragma once

#include <vector>

#include "core/util/MinMaxPair.h"
#include "engine/base/Color.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/render/VisibilityListener.h"
#include "engine/time/Routine.h"

namespace nh {
class Transform;
}
class Fly;

// A small cloud of flies buzzing about its own position. At start it spawns `count` copies of the
// template "Fly" inside a sphere of `radius` and, every `updateTime` seconds, gives each fly a new
// target inside that sphere (only its upper or lower half unless `orientation` is UpDown). Each
// frame the flies turn toward their targets and fly on.
//
// Rules callers rely on:
// - With `optimize`, the renderer on this object decides when the cloud rests: unseen by every
//   camera and `disableDistance` or more from the main camera, the component switches itself off
//   (the flies hang still); unseen but nearer, it keeps flying and switches off at the first retarget
//   the camera is that far; seen again, it switches on at once, whatever the distance.
// - The retarget routine runs on this component for the cloud's whole life, switched off or not.
// - Nothing is saved; the flies are children of this object and go with it.
class FliesSystem : public nh::Component, public nh::VisibilityListener {
public:
    enum class ORIENTATION { Up = 0, Down = 1, UpDown = 2 };

    static constexpr const char* FlyTemplate = "Fly";

    float radius = 3;          // up to 10
    float disableDistance = 5; // up to 20
    float forwardSpeed = 1;    // up to 10
    float angularSpeed = 1;    // up to 10
    float updateTime = 0.5f;   // up to 1
    int count = 5;             // up to 20
    bool useRandom = false;
    bool useTrail = true;
    bool debug = false;
    bool optimize = true;
    ORIENTATION orientation = ORIENTATION::UpDown;
    MinMaxPair randomForward{1, 2};
    MinMaxPair randomAngular{1, 2};

    std::vector<nh::Ref<Fly>> flies;
    bool run = false;
    bool retarget = false;
    nh::Color gizmoColor = nh::Color::white();
    bool tracking = false;

    void Create();
    void Enable() { SetEnabled(true); }
    void Disable() { SetEnabled(false); }
    // How far the main camera is; infinitely far when there is none.
    float Distance() const;
    nh::Vector3 RandomInsideSphere() const;
    static int RandomInside360();
    // A target for one fly: a random point of the sphere, folded into the half `orientation` asks for.
    nh::Vector3 NewTarget() const;

    void OnBecameVisible() override;
    void OnBecameInvisible() override;
    bool HearsVisibilityWhileDisabled() const override { return true; }

protected:
    void Start() override;
    void Update() override;

private:
    nh::Routine Retarget();
    nh::Transform* CameraTransform() const;

    nh::Transform* trans = nullptr;
    mutable nh::Ref<nh::Transform> cameraTransform;
};
