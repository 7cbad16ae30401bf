/*
 * Builds an entry from key presses and, once it is long enough, either fires the solved event or
 * takes the failure path, which the scene can also call directly.
 */
#include "interactables/KeypadLock.h"

#include "engine/audio/AudioSource.h"
#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

NH_REGISTER(KeypadLock, "KeypadLock")
    .Field("solution", &KeypadLock::solution)
    .Field("press", &KeypadLock::press)
    .Field("failed", &KeypadLock::failed)
    .Field("solvedEvent", &KeypadLock::solvedEvent)
    .Field("current", &KeypadLock::current)
    .Op("KeyInput", &KeypadLock::KeyInput)
    .Op("Failed", &KeypadLock::Failed)
    .Op("ResetPuzzle", &KeypadLock::ResetPuzzle);

void KeypadLock::KeyInput(int number) {
    if (nh::AudioSource* sound = press.Get()) sound->Play();
    current += std::to_string(number);
    // A solved 4-character entry stays, so one more key makes 5 characters, which no longer match
    // and empty it.
    if (current.size() < JudgedLength) return;
    if (current == solution)
        solvedEvent.Invoke();
    else
        Failed();
}

void KeypadLock::Failed() {
    if (nh::AudioSource* sound = failed.Get()) sound->Play();
    current.clear();
}

} // namespace OrsolinClone
