#include "core/modes/CensoredManager.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(CensoredManager, "CensoredManager").Field("isCensored", &CensoredManager::isCensored);

void CensoredManager::Awake() { globalIsCensored = isCensored; }
