/*
 * Passes scripted noises on to the hub's events: the two shorter SendNoise overloads only choose a
 * place and a radius for the third, which raises each event only when it has handlers.
 */
#include "characters/MakeNoise.h"

#include "core/hub/Message.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace Detectable {

NH_REGISTER(MakeNoise, "MakeNoise")
    .Field("origin", &MakeNoise::origin)
    .Field("radius", &MakeNoise::radius)
    .Field("ignoreDebug", &MakeNoise::ignoreDebug)
    .Field("soundLengthForMeter", &MakeNoise::soundLengthForMeter)
    .Op("SendNoise", static_cast<void (MakeNoise::*)()>(&MakeNoise::SendNoise))
    .Op("SendNoiseRadius", static_cast<void (MakeNoise::*)(float)>(&MakeNoise::SendNoise));

void MakeNoise::SendNoise() { SendNoise(origin.Get(), radius); }

// Sounds at this object even when origin is assigned; only the overload without arguments reads
// origin.
void MakeNoise::SendNoise(float noiseRadius) { SendNoise(&transform(), noiseRadius); }

void MakeNoise::SendNoise(const nh::Transform* at, float noiseRadius) {
    if (!at) at = &transform();
    if (!ignoreDebug && Message::Detectable::NoiseMadeEvent.HasHandlers())
        Message::Detectable::NoiseMadeEvent.Raise(at->position(), noiseRadius);
    // Tested apart from ignoreDebug, so the meter's event can go out without a noise.
    if (soundLengthForMeter > 0 && Message::Detectable::NoiseLengthEvent.HasHandlers())
        Message::Detectable::NoiseLengthEvent.Raise(100.0f, soundLengthForMeter);
}

} // namespace Detectable
