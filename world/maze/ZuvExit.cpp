/*
 * Picks one of two events by needKey when the avatar enters; whether keys are held is not checked
 * here.
 */
#include "world/maze/ZuvExit.h"

#include "engine/reflect/TypeRegistry.h"
#include "world/maze/ZuvTriggers.h"

NH_REGISTER(ZuvExit, "ZuvExit").Field("needKey", &ZuvExit::needKey);

void ZuvExit::OnTriggerEnter2D(nh::Collider2D& other) {
    if (!IsPlayerZuv(other)) return;
    if (needKey)
        ExitLevelEvent.Raise();
    else
        NoKeysExitEvent.Raise();
}
