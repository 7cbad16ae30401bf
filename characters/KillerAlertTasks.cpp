#include "characters/KillerAlertTasks.h"

#include <algorithm>
#include <cmath>

#include "core/hub/Message.h"
#include "core/tables/LayerNames.h"
#include "engine/base/Log.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/nav/NavMesh.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER_ENUM_AS(LightSwithInViewMode, GraphTasks::LightSwithInView::Mode, "LightSwithInView.Mode",
                    {"NotDefault", GraphTasks::LightSwithInView::Mode::NotDefault},
                    {"TurnOff", GraphTasks::LightSwithInView::Mode::TurnOff},
                    {"TurnOn", GraphTasks::LightSwithInView::Mode::TurnOn});

namespace GraphTasks {

namespace {

nh::Transform* AgentTransform(const nh::Task& task) {
    nh::GameObject* agent = task.agentObject();
    return agent ? &agent->transform() : nullptr;
}

// Holds the flag up for `seconds` of scaled time on the scheduler; a wind-down outlives a stopped
// state, as the graph expects, and writes only into the shared flag.
void BeginWindDown(WindDown& flag, float seconds) {
    flag.SetRunning(true);
    nh::Scheduler::CallDelayed(seconds, [flag]() mutable { flag.SetRunning(false); });
}

} // namespace

HeardNoiseAlert::~HeardNoiseAlert() { Destroy(); }

std::string HeardNoiseAlert::OnInit() {
    Message::SceneDestroyEvent.Add(this, &HeardNoiseAlert::Destroy);
    return {};
}

// Listening again on every enable: a state that leaves and re-enters hearing must not go deaf.
void HeardNoiseAlert::OnEnable() {
    if (listening_) return;
    listening_ = true;
    Message::Detectable::NoiseAlertEvent.Add(this, &HeardNoiseAlert::Alerted);
}

void HeardNoiseAlert::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    Message::Detectable::NoiseAlertEvent.Remove(this, &HeardNoiseAlert::Alerted);
}

void HeardNoiseAlert::Destroy() {
    OnDisable();
    Message::SceneDestroyEvent.Remove(this, &HeardNoiseAlert::Destroy);
}

void HeardNoiseAlert::Alerted(nh::Transform* agent, nh::Vector3 position, float) {
    nh::Log::Info("___ Alerted!");
    if (!agent || Ignore.value() || agent != AgentTransform(*this) || windDown_.isRunning()) return;
    nh::Transform* target = Target.value().Get();
    if (!target) {
        nh::Log::Warning("HeardNoiseAlert: no target to move on ", agentObject()->name());
        return;
    }
    BeginWindDown(windDown_, WindDownTime.value());
    target->SetPosition(position);
    isAlerted_ = true;
}

bool HeardNoiseAlert::OnCheck() {
    if (!isAlerted_) return false;
    isAlerted_ = false;
    return true;
}

AlarmAlerted::~AlarmAlerted() { Destroy(); }

std::string AlarmAlerted::OnInit() {
    Message::AlarmAlertEvent.Add(this, &AlarmAlerted::AlarmAlert);
    Message::SceneDestroyEvent.Add(this, &AlarmAlerted::Destroy);
    return {};
}

void AlarmAlerted::Destroy() {
    Message::AlarmAlertEvent.Remove(this, &AlarmAlerted::AlarmAlert);
    Message::SceneDestroyEvent.Remove(this, &AlarmAlerted::Destroy);
}

void AlarmAlerted::AlarmAlert(nh::Transform* origin) {
    if (Ignore.value() || IgnoreDebug.value()) return;
    if (!origin) return; // an alarm from nowhere sends the killer nowhere
    nh::Transform* target = Target.value().Get();
    if (!target) {
        nh::Log::Info("Killer target is null");
        return;
    }
    target->SetPosition(origin->position());
    isAlerted_ = true;
    nh::NavMeshHit hit;
    if (nh::NavMesh::SamplePosition(origin->position(), hit, 6.0f, nh::NavMesh::AllAreas)) {
        target->SetPosition(hit.position);
        nh::Log::Info("And it's gonna be set on ", target->gameObject().name());
    }
}

bool AlarmAlerted::OnCheck() {
    if (!isAlerted_) return false;
    isAlerted_ = false;
    return true;
}

ReceivedDamage::~ReceivedDamage() { Destroy(); }

std::string ReceivedDamage::OnInit() {
    Message::GunDamageEvent.Add(this, &ReceivedDamage::Damage);
    Message::SceneDestroyEvent.Add(this, &ReceivedDamage::Destroy);
    return {};
}

void ReceivedDamage::Destroy() {
    Message::GunDamageEvent.Remove(this, &ReceivedDamage::Damage);
    Message::SceneDestroyEvent.Remove(this, &ReceivedDamage::Destroy);
}

void ReceivedDamage::Damage(nh::Collider* hit, float, nh::Vector3 point) {
    nh::GameObject* agent = agentObject();
    if (!hit || !agent || hit != agent->GetComponent<nh::Collider>()) return;
    isDamaged_ = true;
    hitPt.Set(point);
}

bool ReceivedDamage::OnCheck() {
    if (!isDamaged_) return false;
    isDamaged_ = false;
    const Humanoid::Health* health = characterHealth.value().Get();
    if (health) nh::Log::Info("Health after damage: ", health->HealthMeter);
    if (!minimumHealthLeftToTrigger.value()) return true;
    // Without a health to read, the threshold cannot be known to be reached.
    return health && health->HealthMeter <= healthThreshold.value();
}

DamageDealtCheck::~DamageDealtCheck() { Destroy(); }

std::string DamageDealtCheck::OnInit() {
    Message::HumanoidEvents::DamageEvent.Add(this, &DamageDealtCheck::DamageDealt);
    Message::SceneDestroyEvent.Add(this, &DamageDealtCheck::Destroy);
    return {};
}

void DamageDealtCheck::Destroy() {
    Message::HumanoidEvents::DamageEvent.Remove(this, &DamageDealtCheck::DamageDealt);
    Message::SceneDestroyEvent.Remove(this, &DamageDealtCheck::Destroy);
}

void DamageDealtCheck::DamageDealt(nh::Transform*, nh::Vector3, nh::Vector3, float amount) {
    if (isAttacking.value()) damageDealt.Set(damageDealt.value() + amount);
}

bool DamageDealtCheck::OnCheck() { return damageDealt.value() >= maxDamageDealt.value(); }

LightSwitchToggledAlert::~LightSwitchToggledAlert() { Destroy(); }

std::string LightSwitchToggledAlert::OnInit() {
    Message::SceneDestroyEvent.Add(this, &LightSwitchToggledAlert::Destroy);
    return {};
}

void LightSwitchToggledAlert::OnEnable() {
    if (listening_) return;
    listening_ = true;
    Message::AlertLightToggleEvent.Add(this, &LightSwitchToggledAlert::Alerted);
}

void LightSwitchToggledAlert::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    Message::AlertLightToggleEvent.Remove(this, &LightSwitchToggledAlert::Alerted);
}

void LightSwitchToggledAlert::Destroy() {
    OnDisable();
    Message::SceneDestroyEvent.Remove(this, &LightSwitchToggledAlert::Destroy);
}

void LightSwitchToggledAlert::Alerted(nh::Transform* agent, ::LightSwitch* lightSwitch) {
    if (Ignore.value() || !agent || agent != AgentTransform(*this) || windDown_.isRunning()) return;
    nh::Transform* target = Target.value().Get();
    const nh::Transform* wayPt = lightSwitch ? lightSwitch->WayPt.Get() : nullptr;
    if (!target || !wayPt) return; // nowhere to walk to
    BeginWindDown(windDown_, WindDownTime.value());
    target->SetPositionAndRotation(wayPt->position(), wayPt->rotation());
    TargetIKPos.Set(lightSwitch->transform().position());
    LightSwitch.Set(nh::Ref<::LightSwitch>(lightSwitch));
    isAlerted_ = true;
}

bool LightSwitchToggledAlert::OnCheck() {
    if (!isAlerted_) return false;
    isAlerted_ = false;
    return true;
}

bool IsLightSwitchToggledToDefault::OnCheck() {
    const ::LightSwitch* lightSwitch = LightSwitch.value().Get();
    return lightSwitch && lightSwitch->IsDefault();
}

bool LightSwithInView::Wanted(const ::LightSwitch& lightSwitch, Mode mode) {
    switch (mode) {
    case Mode::NotDefault: return !lightSwitch.IsDefault();
    case Mode::TurnOff: return lightSwitch.Toggle;
    case Mode::TurnOn: return !lightSwitch.Toggle;
    }
    return false;
}

std::string LightSwithInView::OnInit() {
    alertOverlapSphereLayers_ = nh::LayerMask::GetMask({LayerNames::ScenarioCollision});
    alertRaycastLayers_ =
        nh::LayerMask::GetMask({LayerNames::Wall, LayerNames::Ground, LayerNames::Ceiling,
                                LayerNames::BlockSightCollider, LayerNames::Door, LayerNames::ScenarioCollision});
    return {};
}

bool LightSwithInView::OnCheck() {
    SaveAs.Set(nh::Ref<::LightSwitch>());
    nh::Transform* agent = AgentTransform(*this);
    if (!agent) return false;
    const nh::Vector3 eyes = agent->position() + nh::Vector3{0, 1.5f, 0};
    std::vector<::LightSwitch*> found;
    for (nh::Collider* collider : nh::Physics::OverlapSphere(eyes, distance.value(), alertOverlapSphereLayers_)) {
        if (collider->gameObject().name().find("Light Switch") == std::string::npos) continue;
        if (::LightSwitch* lightSwitch = collider->GetComponent<::LightSwitch>()) found.push_back(lightSwitch);
    }
    if (found.empty()) return false;
    const Mode mode = SearchMode.value();
    ::LightSwitch* chosen = nullptr;
    if (UseSight.value()) {
        for (::LightSwitch* lightSwitch : found) {
            if (!Wanted(*lightSwitch, mode)) continue;
            nh::RaycastHit hit;
            const nh::Collider* own = lightSwitch->collider.Get();
            if (own && nh::Physics::Linecast(eyes, lightSwitch->transform().position(), hit, alertRaycastLayers_) &&
                hit.collider == own) {
                chosen = lightSwitch;
                break;
            }
        }
    } else {
        // Farthest first; of equal distances the one found last.
        std::reverse(found.begin(), found.end());
        std::stable_sort(found.begin(), found.end(), [&eyes](const ::LightSwitch* a, const ::LightSwitch* b) {
            return nh::Vector3::Distance(a->transform().position(), eyes) >
                   nh::Vector3::Distance(b->transform().position(), eyes);
        });
        for (::LightSwitch* lightSwitch : found) {
            if (!Wanted(*lightSwitch, mode)) continue;
            if (SameGroundLevel.value()) {
                const nh::Transform* wayPt = lightSwitch->WayPt.Get();
                if (!wayPt || std::fabs(wayPt->position().y - agent->position().y) >= 1.0f) continue;
            }
            chosen = lightSwitch;
            break;
        }
    }
    if (!chosen) return false;
    SaveAs.Set(nh::Ref<::LightSwitch>(chosen));
    Target.Set(chosen->WayPt);
    return true;
}

void LightSwitchToggle::OnExecute() {
    if (::LightSwitch* lightSwitch = LightSwitch.value().Get()) {
        if (setToDefault.value())
            lightSwitch->SetToDefault();
        else
            lightSwitch->ToggleLightSwitch(Toggle.value());
    }
    EndAction(true);
}

NH_REGISTER_TASKS(KillerAlerts) {
    using nh::VarKind;
    using nh::VarType;
    const VarType transform{VarKind::Component, VarKind::None, "Transform"};
    const VarType lightSwitch{VarKind::Component, VarKind::None, "LightSwitch"};
    const VarType health{VarKind::Component, VarKind::None, "Health"};
    nh::TaskRegistry::Condition<HeardNoiseAlert>("HeardNoiseAlert")
        .Param("Target", &HeardNoiseAlert::Target, transform)
        .Param("WindDownTime", &HeardNoiseAlert::WindDownTime)
        .Param("Ignore", &HeardNoiseAlert::Ignore)
        .Param("IgnoreDebug", &HeardNoiseAlert::IgnoreDebug);
    nh::TaskRegistry::Condition<AlarmAlerted>("AlarmAlerted")
        .Param("Target", &AlarmAlerted::Target, transform)
        .Param("Ignore", &AlarmAlerted::Ignore)
        .Param("IgnoreDebug", &AlarmAlerted::IgnoreDebug);
    nh::TaskRegistry::Condition<ReceivedDamage>("ReceivedDamage")
        .Param("hitPt", &ReceivedDamage::hitPt)
        .Param("minimumHealthLeftToTrigger", &ReceivedDamage::minimumHealthLeftToTrigger)
        .Param("healthThreshold", &ReceivedDamage::healthThreshold)
        .Param("characterHealth", &ReceivedDamage::characterHealth, health);
    nh::TaskRegistry::Condition<DamageDealtCheck>("DamageDealtCheck")
        .Param("damageDealt", &DamageDealtCheck::damageDealt)
        .Param("maxDamageDealt", &DamageDealtCheck::maxDamageDealt)
        .Param("isAttacking", &DamageDealtCheck::isAttacking);
    nh::TaskRegistry::Condition<LightSwitchToggledAlert>("LightSwitchToggledAlert")
        .Param("Target", &LightSwitchToggledAlert::Target, transform)
        .Param("TargetIKPos", &LightSwitchToggledAlert::TargetIKPos)
        .Param("LightSwitch", &LightSwitchToggledAlert::LightSwitch, lightSwitch)
        .Param("WindDownTime", &LightSwitchToggledAlert::WindDownTime)
        .Param("Ignore", &LightSwitchToggledAlert::Ignore)
        .Param("IgnoreDebug", &LightSwitchToggledAlert::IgnoreDebug);
    nh::TaskRegistry::Condition<IsLightSwitchToggledToDefault>("IsLightSwitchToggledToDefault")
        .Param("LightSwitch", &IsLightSwitchToggledToDefault::LightSwitch, lightSwitch);
    nh::TaskRegistry::Condition<LightSwithInView>("LightSwithInView")
        .Param("SearchMode", &LightSwithInView::SearchMode)
        .Param("UseSight", &LightSwithInView::UseSight)
        .Param("SameGroundLevel", &LightSwithInView::SameGroundLevel)
        .Param("distance", &LightSwithInView::distance)
        .Param("Target", &LightSwithInView::Target, transform)
        .Param("SaveAs", &LightSwithInView::SaveAs, lightSwitch);
    nh::TaskRegistry::Action<LightSwitchToggle>("LightSwitchToggle")
        .Param("LightSwitch", &LightSwitchToggle::LightSwitch, lightSwitch)
        .Param("Toggle", &LightSwitchToggle::Toggle)
        .Param("setToDefault", &LightSwitchToggle::setToDefault);
}

} // namespace GraphTasks
