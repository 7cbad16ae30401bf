/*
 * Receives each noise from the message hub, finds the colliders within reach, keeps those tagged
 * as enemies and raises one alert for each. Gathering finishes before the first alert goes out, so
 * handlers never run during the search, and the running flag guards the shared list.
 */
#include "characters/NoiseAlertMaster.h"

#include "core/hub/Message.h"
#include "core/modes/DifficultyManager.h"
#include "core/tables/LayerNames.h"
#include "core/tables/Tags.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"

namespace Detectable {

NH_REGISTER(NoiseAlertMaster, "NoiseAlertMaster").Field("testMe", &NoiseAlertMaster::testMe);

// Set before OnEnable subscribes, so the first noise already searches the right layer.
void NoiseAlertMaster::Awake() { agentLayers = nh::LayerMask::GetMask({LayerNames::Agent}); }

void NoiseAlertMaster::OnEnable() { Message::Detectable::NoiseMadeEvent.Add(this, &NoiseAlertMaster::SendAlert); }

void NoiseAlertMaster::OnDisable() {
    Message::Detectable::NoiseMadeEvent.Remove(this, &NoiseAlertMaster::SendAlert);
    running_ = false;
}

// A radius of 10 becomes 15 on Hard and stays 10 otherwise.
float NoiseAlertMaster::EffectiveRadius(float radius) {
    return DifficultyManager::CurrentDifficulty == DifficultyLevel::Hard ? radius * 1.5f : radius;
}

void NoiseAlertMaster::SendAlert(nh::Vector3 alertPos, float alertRadius) {
    // Logs the radius as made, before the difficulty scaling.
    if (testMe) nh::Log::Info("Radius: ", alertRadius);
    if (running_) return; // raised from inside one of this dispatch's alerts
    running_ = true;
    agentsInRange_.clear();
    // Used for the search and also sent with the alert, so handlers must not scale it again.
    const float radius = EffectiveRadius(alertRadius);
    for (nh::Collider* collider : nh::Physics::OverlapSphere(alertPos, radius, agentLayers)) {
        if (!collider->gameObject().CompareTag(Tags::Enemy)) continue;
        agentsInRange_.push_back(&collider->transform());
        if (testMe)
            nh::Log::Info(nh::Vector3::Distance(alertPos, collider->transform().position()), " ",
                          collider->gameObject().name());
    }
    // A nested noise is dropped above, so the list stays as it is while the alerts go out.
    for (nh::Transform* agent : agentsInRange_)
        if (Message::Detectable::NoiseAlertEvent.HasHandlers())
            Message::Detectable::NoiseAlertEvent.Raise(agent, alertPos, radius);
    running_ = false;
}

} // namespace Detectable
