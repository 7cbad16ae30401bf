/*
 * Starts and stops a sound according to whether the object moved since the previous frame. Start
 * launches a routine tied to the object, which compares positions once per frame.
 */
#include "core/audio/AudioPlayIfTransformMoving.h"

#include "engine/audio/AudioSource.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(AudioPlayIfTransformMoving, "AudioPlayIfTransformMoving")
    .Field("audioSource", &AudioPlayIfTransformMoving::audioSource);

void AudioPlayIfTransformMoving::Start() {
    cachedTransform = &transform();
    // Linked to this object: the check lives exactly as long as it does.
    nh::Scheduler::RunLinked(Watch(), gameObject());
}

nh::Routine AudioPlayIfTransformMoving::Watch() {
    for (;;) {
        nh::Transform* t = cachedTransform.Get();
        if (!t) co_return;
        const nh::Vector3 position = t->position();
        if (nh::AudioSource* source = audioSource.Get()) {
            // The limit is on the squared distance, so 1e-10 means a move of less than 0.00001
            // units counts as standing still.
            if ((position - previousPosition).sqrMagnitude() < 1e-10f)
                source->Stop();
            else if (!source->isPlaying())
                source->Play();
        }
        // Updated even without a source, so one assigned later is judged by the latest frame's
        // movement.
        previousPosition = position;
        co_await nh::NextFrame();
    }
}
