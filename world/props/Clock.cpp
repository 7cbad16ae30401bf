/*
 * Carries elapsed time from msecs up through seconds, minutes and hour, then derives the hand
 * angles from those counters.
 */
#include "world/props/Clock.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_REGISTER(Clock, "Clock")
    .Field("minutes", &Clock::minutes)
    .Field("hour", &Clock::hour)
    .Field("clockSpeed", &Clock::clockSpeed);

namespace {

void SetZ(nh::Transform* hand, float degrees) {
    if (!hand) return;
    nh::Vector3 angles = hand->localEulerAngles();
    angles.z = degrees;
    hand->SetLocalEulerAngles(angles);
}

} // namespace

void Clock::Start() {
    // Only these restart at zero; minutes and hour keep the scene's values.
    seconds = 0;
    msecs = 0;
    secondHand = transform().Find("rotation_axis_pointer_seconds");
    minuteHand = transform().Find("rotation_axis_pointer_minutes");
    hourHand = transform().Find("rotation_axis_pointer_hour");
    SetHands();
}

void Clock::Update() { Advance(nh::Time::deltaTime()); }

void Clock::Advance(float deltaTime) {
    // Holds a fraction of a second, not milliseconds.
    msecs += deltaTime * clockSpeed;
    // A long frame (or a fast clock) may carry several seconds at once.
    while (msecs >= 1) {
        // Subtracting keeps the remainder: 2.25 passes twice and leaves 0.25 for the next frame.
        msecs -= 1;
        if (++seconds < 60) continue;
        seconds = 0;
        if (++minutes < 60) continue;
        minutes = 0;
        hour = hour >= 23 ? 0 : hour + 1;
    }
    SetHands();
}

void Clock::SetHands() {
    SetZ(secondHand.Get(), seconds * 6.0f);
    SetZ(minuteHand.Get(), minutes * 6.0f);
    // At 3:30 this is 15 + 90 = 105 degrees.
    SetZ(hourHand.Get(), minutes * 0.5f + hour * 30.0f);
}
