#include "characters/InCameraViewCheck.h"

#include "core/hub/Message.h"
#include "core/tables/LayerNames.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/GeometryUtility.h"

namespace GameCamera {

NH_REGISTER(InCameraViewCheck, "InCameraViewCheck")
    .Field("testMe", &InCameraViewCheck::testMe)
    .Field("layers", &InCameraViewCheck::layers);

bool ColliderInCameraView(const nh::Camera& camera, const nh::Collider& collider, nh::Vector3 position, uint32_t layers,
                          bool log) {
    if (!nh::GeometryUtility::TestPlanesAABB(camera.frustumPlanes(), collider.bounds())) return false;
    nh::RaycastHit hit;
    if (!nh::Physics::Linecast(camera.transform().position(), position, hit, layers)) return false;
    if (log) nh::Log::Info("In camera view line hit ", hit.collider->gameObject().name());
    return hit.collider == &collider;
}

void InCameraViewCheck::Awake() {
    if (layers == 0)
        layers = nh::LayerMask::GetMask({LayerNames::Wall, LayerNames::Ground, LayerNames::Furniture,
                                         LayerNames::BlockSightCollider, LayerNames::Door, LayerNames::Agent});
}

void InCameraViewCheck::OnEnable() { Message::InCameraViewCheckEvent.Add(this, &InCameraViewCheck::CheckView); }

void InCameraViewCheck::OnDisable() { Message::InCameraViewCheckEvent.Remove(this, &InCameraViewCheck::CheckView); }

void InCameraViewCheck::CheckView(InCameraView& inCameraView) {
    nh::Log::Info("checking");
    const nh::Camera* camera = GetComponent<nh::Camera>();
    inCameraView.Result = camera && inCameraView.Collider &&
                          ColliderInCameraView(*camera, *inCameraView.Collider, inCameraView.Position, layers, testMe);
    if (testMe) nh::Log::Info("In camera view: ", inCameraView.Result ? "True" : "False");
}

} // namespace GameCamera
