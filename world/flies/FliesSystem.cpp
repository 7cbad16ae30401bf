/*
 * Start builds the cloud through Create, which fills the list of flies and starts the Retarget
 * routine. Retarget moves nothing itself: it raises the retarget flag, and the next Update takes
 * the flag, hands out targets and steps the flies. The visibility callbacks switch the component
 * on and off, and share the tracking flag with Retarget for a cloud that went unseen while the
 * camera was still near.
 */
#include "world/flies/FliesSystem.h"

#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Random.h"
#include "engine/data/Instantiate.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "world/flies/Fly.h"

NH_REGISTER_ENUM_AS(FliesSystemOrientation, FliesSystem::ORIENTATION, "FliesSystem.ORIENTATION",
                    {"Up", FliesSystem::ORIENTATION::Up}, {"Down", FliesSystem::ORIENTATION::Down},
                    {"UpDown", FliesSystem::ORIENTATION::UpDown});

NH_REGISTER(FliesSystem, "FliesSystem")
    .Field("radius", &FliesSystem::radius)
    .Field("disableDistance", &FliesSystem::disableDistance)
    .Field("forwardSpeed", &FliesSystem::forwardSpeed)
    .Field("angularSpeed", &FliesSystem::angularSpeed)
    .Field("updateTime", &FliesSystem::updateTime)
    .Field("count", &FliesSystem::count)
    .Field("useRandom", &FliesSystem::useRandom)
    .Field("useTrail", &FliesSystem::useTrail)
    .Field("debug", &FliesSystem::debug)
    .Field("optimize", &FliesSystem::optimize)
    .Field("orientation", &FliesSystem::orientation)
    .Field("randomForward", &FliesSystem::randomForward)
    .Field("randomAngular", &FliesSystem::randomAngular)
    .Op("Enable", &FliesSystem::Enable)
    .Op("Disable", &FliesSystem::Disable);

namespace {

// Flies draw from a sequence of their own that follows the run's seed: scenery that only buzzes
// about leaves the shared draws (the killer's choices, a shot's spread) as they were.
nh::RandomGenerator& FlightRandom() {
    // Made on first use and shared by every cloud, so the clouds take turns drawing from one
    // sequence.
    static nh::RandomStream stream(0x464C4945u);
    return stream.generator();
}

} // namespace

void FliesSystem::Start() {
    flies.clear();
    trans = &transform();
    cameraTransform = {};
    // Called only to fill the cached reference; with no camera yet, later calls look again.
    CameraTransform();
    Create();
}

void FliesSystem::Create() {
    const nh::Vector3 centre = trans->position();
    for (int i = 0; i < count; ++i) {
        const nh::Quaternion heading =
            nh::Quaternion::Euler(static_cast<float>(RandomInside360()), static_cast<float>(RandomInside360()),
                                  static_cast<float>(RandomInside360()));
        nh::GameObject* copy = nh::InstantiateTemplate(FlyTemplate, trans, centre + RandomInsideSphere(), heading);
        if (!copy) break; // the template's own error names the file; every further copy would fail alike
        Fly* fly = copy->GetComponent<Fly>();
        if (!fly) {
            nh::Log::Error("FliesSystem '", gameObject().name(), "': the template '", FlyTemplate,
                           "' has no Fly component");
            // The copy is already in the world, so it must be destroyed before giving up; the
            // other copies would come from the same template and lack a Fly too.
            world().Destroy(*copy);
            break;
        }
        // Drawn once per fly, so each keeps its own pace for life.
        fly->forwardSpeed = useRandom ? FlightRandom().Range(randomForward.Min, randomForward.Max) : forwardSpeed;
        fly->angularSpeed = useRandom ? FlightRandom().Range(randomAngular.Min, randomAngular.Max) : angularSpeed;
        fly->targetPosition = centre + RandomInsideSphere();
        fly->debug = debug;
        if (!useTrail)
            if (nh::TrailRenderer* trail = copy->GetComponent<nh::TrailRenderer>()) world().Destroy(*trail);
        flies.emplace_back(fly);
    }
    // Retarget loops only while run holds, so the flag must be up before the routine takes its
    // first step.
    run = true;
    StartRoutine(Retarget());
}

nh::Vector3 FliesSystem::RandomInsideSphere() const {
    nh::RandomGenerator& random = FlightRandom();
    // The point in the unit sphere is scaled by a second draw, which crowds points toward the
    // centre. With radius 3, a point 0.5 out and a draw of 2 land 1 unit from the centre.
    return random.insideUnitSphere() * random.Range(0.1f, radius);
}

int FliesSystem::RandomInside360() { return FlightRandom().Range(0, 360); }

nh::Vector3 FliesSystem::NewTarget() const {
    const nh::Vector3 centre = transform().position();
    nh::Vector3 target = centre + RandomInsideSphere();
    if (orientation != ORIENTATION::UpDown) {
        // Mirroring the height about the centre keeps the distance, so the point stays inside the
        // sphere. With the centre at height 2 and a target at 1.4, h is 0.6: Up gives 2.6 and Down
        // 1.4.
        const float h = std::abs(target.y - centre.y);
        target.y = orientation == ORIENTATION::Up ? centre.y + h : centre.y - h;
    }
    return target;
}

void FliesSystem::Update() {
    if (!run) return;
    // The flag is copied and cleared before the loop, so one raise gives every living fly a new
    // target exactly once.
    const bool newTargets = retarget;
    retarget = false;
    for (const nh::Ref<Fly>& ref : flies) {
        Fly* fly = ref.Get();
        if (!fly) continue; // a fly destroyed by something else is simply gone from the cloud
        if (newTargets) fly->targetPosition = NewTarget();
        fly->UpdateMove();
    }
}

nh::Routine FliesSystem::Retarget() {
    while (run) {
        retarget = true;
        // Example: the cloud goes unseen with the camera 4 away and disableDistance 5, so tracking
        // is set; once the camera is 6 away, the next tick switches the cloud off. The retarget
        // flag raised above then waits, and the first Update after switching on hands out fresh
        // targets.
        if (tracking && Distance() >= disableDistance) {
            nh::Log::Info("Distant enough, disabling!");
            tracking = false;
            SetEnabled(false);
        }
        co_await nh::WaitSeconds(updateTime);
    }
}

nh::Transform* FliesSystem::CameraTransform() const {
    // The player's camera may come after the cloud (a loaded player) or go (a new one): look again.
    if (!cameraTransform.Get())
        if (nh::Camera* camera = nh::Camera::main()) cameraTransform = &camera->transform();
    return cameraTransform.Get();
}

float FliesSystem::Distance() const {
    const nh::Transform* camera = CameraTransform();
    // Infinity passes every disableDistance test, so an unseen cloud rests when there is no
    // camera.
    if (!camera) return std::numeric_limits<float>::infinity();
    return nh::Vector3::Distance(transform().position(), camera->position());
}

void FliesSystem::OnBecameInvisible() {
    if (!optimize) return;
    if (Distance() >= disableDistance)
        SetEnabled(false);
    else
        tracking = true;
}

void FliesSystem::OnBecameVisible() {
    if (!optimize) return;
    // Cleared so that Retarget cannot switch off a cloud that is in view again.
    tracking = false;
    SetEnabled(true);
}
