/*
 * Carries out graph tasks on scene objects and answers the conditions that test them, then
 * registers each under the name and parameter names a graph uses. Every action reads its
 * parameters, works and ends with success within one call, even if its target is gone, so the
 * graph moves on regardless. The conditions change nothing and answer from the state at the moment
 * of the check.
 */
#include "flow/presentation/SceneObjectTasks.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"

namespace GraphTasks {

void ChangeObjectsLayers::OnExecute() {
    const int layer = Layer.value();
    // An entry of another type is skipped just as a destroyed object is, so one bad entry does not
    // hold up the rest.
    for (const nh::Value& entry : objs.view())
        if (const auto* object = entry.As<nh::Ref<nh::GameObject>>())
            if (nh::GameObject* live = object->Get()) live->SetLayer(layer);
    EndAction(true);
}

void TransformKillTweens::OnExecute() {
    if (nh::Transform* t = target.value().Get()) {
        nh::Tweens::KillTarget(*t, true);
        nh::Log::Info("KILL TWEENS ON: ", t->gameObject().name());
    } else {
        LogError("has no target to kill the tweens of");
    }
    EndAction(true);
}

void ActivateRigidbodies::OnExecute() {
    const nh::Vector3 push = force.value();
    // Entries arrive as plain component references, so the cast picks out the bodies; a destroyed
    // component or one of another kind gives null and is skipped.
    for (const nh::Value& entry : rb.view())
        if (const auto* component = entry.As<nh::Ref<nh::Component>>())
            if (auto* body = dynamic_cast<nh::Rigidbody*>(component->Get())) {
                body->WakeUp();
                body->AddForce(push, nh::ForceMode::Force);
            }
    EndAction(true);
}

// A missing parent answers false, the same as a parent without children.
bool CheckIfTParentHasChild::OnCheck() {
    const nh::Transform* parent = parentCheck.value().Get();
    return parent && parent->childCount() > 0;
}

bool CheckIfTargetNull::OnCheck() { return target.value().Get() == nullptr; }

bool CompareAudioClip::OnCheck() {
    const nh::AudioSource* source = audioSource.value().Get();
    // Clips are compared by identity, not by content: two clips loaded separately from the same
    // sound differ, and an unset `audioClip` matches a source that has no clip.
    return source && source->clip == audioClip.value();
}

bool CheckIfRigidbody::OnCheck() {
    const nh::Transform* t = target.value().Get();
    return t && t->gameObject().GetComponent<nh::Rigidbody>() != nullptr;
}

// The two list parameters state their element type by hand, since a plain value list does not say
// what it holds.
NH_REGISTER_TASKS(PresentationSceneObjects) {
    using nh::TaskRegistry;
    using nh::VarKind;
    using nh::VarType;
    TaskRegistry::Action<ChangeObjectsLayers>("ChangeObjectsLayers")
        .Param("Layer", &ChangeObjectsLayers::Layer)
        .Param("objs", &ChangeObjectsLayers::objs, VarType{VarKind::List, VarKind::Object, {}});
    TaskRegistry::Action<TransformKillTweens>("TransformKillTweens").Param("target", &TransformKillTweens::target);
    TaskRegistry::Action<ActivateRigidbodies>("ActivateRigidbodies")
        .Param("rb", &ActivateRigidbodies::rb, VarType{VarKind::List, VarKind::Component, "Rigidbody"})
        .Param("force", &ActivateRigidbodies::force);
    TaskRegistry::Condition<CheckIfTParentHasChild>("CheckIfTParentHasChild")
        .Param("parentCheck", &CheckIfTParentHasChild::parentCheck);
    TaskRegistry::Condition<CheckIfTargetNull>("CheckIfTargetNull").Param("target", &CheckIfTargetNull::target);
    TaskRegistry::Condition<CompareAudioClip>("CompareAudioClip")
        .Param("audioSource", &CompareAudioClip::audioSource)
        .Param("audioClip", &CompareAudioClip::audioClip);
    TaskRegistry::Condition<CheckIfRigidbody>("CheckIfRigidbody").Param("target", &CheckIfRigidbody::target);
}

} // namespace GraphTasks
