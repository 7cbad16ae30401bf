/*
 * Ties Scheduler::KillAll to OnDisable; the call names no owner, hence its reach.
 */
#include "core/scene/KillSceneCoroutines.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(KillSceneCoroutines, "KillSceneCoroutines");

void KillSceneCoroutines::OnDisable() { nh::Scheduler::KillAll(); }
