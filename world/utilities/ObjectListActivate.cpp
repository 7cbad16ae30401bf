/*
 * Applies one active state to a list of objects in a single pass at Awake; later changes to the
 * flag or list have no effect.
 */
#include "world/utilities/ObjectListActivate.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(ObjectListActivate, "ObjectListActivate")
    .Field("ActivateToggle", &ObjectListActivate::ActivateToggle)
    .Field("gameObjects", &ObjectListActivate::gameObjects);

void ObjectListActivate::Awake() {
    for (const nh::Ref<nh::GameObject>& entry : gameObjects)
        if (nh::GameObject* object = entry.Get()) object->SetActive(ActivateToggle);
}
