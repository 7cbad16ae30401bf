#include "characters/killer/MeleeWeapon.h"

#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/base/StringHash.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Decal.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

namespace Humanoid {

NH_REGISTER(MeleeWeapon, "MeleeWeapon")
    .Field("testMe", &MeleeWeapon::testMe)
    .Field("paintGore", &MeleeWeapon::paintGore)
    .Field("attackTags", &MeleeWeapon::attackTags)
    .Field("startRay", &MeleeWeapon::startRay)
    .Field("endRay", &MeleeWeapon::endRay)
    .Field("damageAmount", &MeleeWeapon::damageAmount)
    .Field("animatorTag", &MeleeWeapon::animatorTag)
    .Field("damageDecal", &MeleeWeapon::damageDecal)
    .Field("stabAudio", &MeleeWeapon::stabAudio)
    .Field("swingAudio", &MeleeWeapon::swingAudio)
    .Field("hitLayers", &MeleeWeapon::hitLayers)
    .Field("causeDamageLoopStart", &MeleeWeapon::causeDamageLoopStart)
    .Field("damageType", &MeleeWeapon::damageType)
    .Op("SetCauseDamage", &MeleeWeapon::SetCauseDamage)
    .Op("DamageAmountSet", &MeleeWeapon::DamageAmountSet);

MeleeWeapon::~MeleeWeapon() { nh::Scheduler::Kill(lineTest_); }

void MeleeWeapon::OnEnable() {
    Message::AnimatorStateMachineBehaviour::MeleeWeaponCauseDamageToggleEvent.Add(this,
                                                                                  &MeleeWeapon::CauseDamageToggle);
    Message::AnimatorStateMachineBehaviour::MeleeWeaponSwingStartEvent.Add(this, &MeleeWeapon::SwingAudioPlay);
}

void MeleeWeapon::OnDisable() {
    Message::AnimatorStateMachineBehaviour::MeleeWeaponCauseDamageToggleEvent.Remove(this,
                                                                                     &MeleeWeapon::CauseDamageToggle);
    Message::AnimatorStateMachineBehaviour::MeleeWeaponSwingStartEvent.Remove(this, &MeleeWeapon::SwingAudioPlay);
}

void MeleeWeapon::Start() {
    if (causeDamageLoopStart) SetCauseDamage(true);
}

void MeleeWeapon::SetCauseDamage(bool open) {
    if (open == causeDamage_) return;
    causeDamage_ = open;
    hasLastTip_ = false;
    if (!open) {
        nh::Scheduler::Kill(lineTest_);
        return;
    }
    // The first test runs inside Run: a blade already in the target strikes at once and has closed
    // the window by the time the handle is kept.
    nh::RoutineHandle test = nh::Scheduler::Run(LineTest(), nh::Segment::FixedUpdate);
    if (causeDamage_) lineTest_ = test;
}

void MeleeWeapon::CauseDamageToggle(int tagHash, bool open) {
    if (tagHash == nh::StringHash(animatorTag)) SetCauseDamage(open);
}

void MeleeWeapon::SwingAudioPlay(int tagHash) {
    if (tagHash == nh::StringHash(animatorTag)) swingAudio.PlayRandom();
}

nh::Routine MeleeWeapon::LineTest() {
    // Scheduler routines belong to no object: the weapon kills this one when it is destroyed.
    while (!TestLine()) co_await nh::NextFixedStep();
}

bool MeleeWeapon::TestLine() {
    nh::Transform* start = startRay.Get();
    nh::Transform* end = endRay.Get();
    if (!start || !end) return false;
    if (testMe) nh::Log::Info("MeleeWeapon " + gameObject().name() + ": testing its damage line");
    const nh::Vector3 tip = end->position();
    nh::RaycastHit hit;
    bool struck = FirstHit(start->position(), tip, hit);
    // A fast swing can carry the whole blade into a body between two steps, where a line that starts
    // inside it meets nothing: the path the tip took since the last step is tested as well.
    if (!struck && hasLastTip_) struck = FirstHit(lastTip_, tip, hit);
    lastTip_ = tip;
    hasLastTip_ = true;
    return struck && Strike(hit);
}

bool MeleeWeapon::FirstHit(nh::Vector3 from, nh::Vector3 to, nh::RaycastHit& first) const {
    const nh::Vector3 line = to - from;
    const float length = line.magnitude();
    if (length < 1e-6f) return false;
    // The body that carries the blade shares the layers of what it strikes (a captive's body is an
    // agent as the killer's is): the swing passes through its own arms and body.
    const nh::Transform& bearer = transform().root();
    for (const nh::RaycastHit& hit : nh::Physics::RaycastAll(nh::Ray(from, line / length), length, hitLayers)) {
        if (hit.collider->transform().IsChildOf(bearer)) continue;
        first = hit;
        return true;
    }
    return false;
}

bool MeleeWeapon::Strike(const nh::RaycastHit& hit) {
    nh::GameObject& struck = hit.collider->gameObject();
    for (Tags::Type tag : attackTags) {
        if (!Tags::Matches(tag, struck.tag())) continue;
        stabAudio.PlayRandom();
        // Paint goes onto the struck object's own mesh: one without (the player's body) takes none.
        if (paintGore && !damageDecal.empty() && struck.GetComponent<nh::Renderer>())
            nh::SpawnDecalRaycast(damageDecal, &struck.transform(), hit.point, hit.normal);
        ++hits_;
        Message::HumanoidEvents::SpecialDamageEvent.Raise(&struck.transform(), hit.point, hit.normal, damageAmount,
                                                          damageType);
        causeDamage_ = false;
        nh::Scheduler::Kill(lineTest_);
        return true;
    }
    return false;
}

} // namespace Humanoid
