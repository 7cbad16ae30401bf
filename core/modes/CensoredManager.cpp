/*
 * Copies the scene's own setting into the static switch on Awake, replacing whatever value an
 * earlier scene left there.
 */
#include "core/modes/CensoredManager.h"

#include "engine/base/StaticResets.h"
#include "engine/reflect/TypeRegistry.h"

NH_STATIC_RESTORE(CensoredManager, Session, CensoredManager::globalIsCensored);

NH_REGISTER(CensoredManager, "CensoredManager").Field("isCensored", &CensoredManager::isCensored);

void CensoredManager::Awake() { globalIsCensored = isCensored; }
