/*
 * Disables just the mesh renderer in Awake; the object and its other components stay active.
 */
#include "world/utilities/MeshDisableOnAwake.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"

NH_REGISTER(MeshDisableOnAwake, "MeshDisableOnAwake");

void MeshDisableOnAwake::Awake() {
    if (auto* mesh = GetComponent<nh::MeshRenderer>()) mesh->SetEnabled(false);
}
