/*
 * Registers the store and console components under the names scenes use for them. Most are empty,
 * but two act by themselves: SonySetup on waking and DisableDebugger on being disabled.
 */
#include "core/platform/StoreAndConsoleManagers.h"

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(SteamManager, "SteamManager");
NH_REGISTER(SonySetup, "SonySetup");
NH_REGISTER(GamePadPS5, "GamePadPS5");
NH_REGISTER(PS5Manager, "PS5Manager");
NH_REGISTER(GamecoreManager, "GamecoreManager");
NH_REGISTER(UDSManager, "UDSManager");
NH_REGISTER(XboxStartUpDelay, "XboxStartUpDelay")
    .Op("Activate", &XboxStartUpDelay::Activate)
    .Op("Deactivate", &XboxStartUpDelay::Deactivate);
NH_REGISTER(DisableDebugger, "DisableDebugger");

// The whole object goes, including any other components on it.
void SonySetup::Awake() { world().Destroy(gameObject()); }

void DisableDebugger::OnDisable() { nh::Log::Error("Boop"); }
