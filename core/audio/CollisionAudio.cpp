/*
 * Sounds a clip on impact: waking wraps the object's own audio source, and a collision plays it
 * after passing the layer mask.
 */
#include "core/audio/CollisionAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(CollisionAudio, "CollisionAudio")
    .Field("collisionLayers", &CollisionAudio::collisionLayers)
    .Field("clip", &CollisionAudio::clip);

void CollisionAudio::Awake() {
    // Volume comes first and stays at 1; pitch varies from 0.5 to 1.3.
    audioSource = AudioSourceVariable(GetComponent<nh::AudioSource>(), {1.0f, 1.0f}, {0.5f, 1.3f});
    if (audioSource.AudioSource) audioSource.SetClip(clip);
}

void CollisionAudio::OnCollisionEnter(const nh::Collision& collision) {
    const nh::GameObject* other = collision.gameObject();
    if (!other) return;
    if ((collisionLayers & nh::LayerMask::Bit(other->layer())) == 0) return;
    // Picks up a clip replaced since waking.
    if (audioSource.AudioSource && clip && audioSource.clip() != clip) audioSource.SetClip(clip);
    audioSource.Play();
}
