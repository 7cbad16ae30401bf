/*
 * Keeps types that are named only in scene data linked into the program. The NH_REQUIRE_TYPE lines
 * each refer to one type, and the empty function at the end gives the app a symbol to call, so
 * that the references themselves are linked in. That function does no work when it runs; what
 * matters is that the call exists.
 */
#include "app/GameTypes.h"

#include "core/effects/BleedBehavior.h"
#include "core/effects/Gamma.h"
#include "core/language/AutoTranslater.h"
#include "core/language/LanguageSettingController.h"
#include "core/language/LocalizerUI.h"
#include "core/modes/CensoredManager.h"
#include "core/modes/CensoredObjectsController.h"
#include "core/modes/DifficultyActivateObject.h"
#include "core/modes/DifficultyChanger.h"
#include "core/modes/DifficultyManager.h"
#include "core/modes/DifficultySceneController.h"
#include "core/platform/ConsoleDevTest.h"
#include "core/platform/ConsoleUIPosition.h"
#include "core/platform/DynamicResolution.h"
#include "core/platform/ObjectPerformanceMode.h"
#include "core/platform/PlatformSceneController.h"
#include "core/platform/PlatformStartUp.h"
#include "core/platform/StoreAndConsoleManagers.h"
#include "core/scene/DestroyAllEvents.h"
#include "core/scene/KillSceneCoroutines.h"
#include "core/scene/SceneDestroyCleanup.h"
#include "core/util/InstanceParent.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

// Game types that scenes create only from data: without a reference the linker would leave their
// registrations out of the program.
NH_REQUIRE_TYPE(BleedBehavior);
NH_REQUIRE_TYPE(Gamma);
NH_REQUIRE_TYPE(AutoTranslater);
NH_REQUIRE_TYPE(LocalizerUI);
NH_REQUIRE_TYPE(LanguageSettingController);
NH_REQUIRE_TYPE(CensoredManager);
NH_REQUIRE_TYPE(CensoredObjectsController);
NH_REQUIRE_TYPE(DifficultyActivateObject);
NH_REQUIRE_TYPE(DifficultyChanger);
NH_REQUIRE_TYPE(DifficultyManager);
NH_REQUIRE_TYPE(DifficultySceneController);
NH_REQUIRE_TYPE(ConsoleDevTest);
NH_REQUIRE_TYPE(ConsoleUIPosition);
NH_REQUIRE_TYPE(DynamicResolution);
NH_REQUIRE_TYPE(ObjectPerformanceMode);
NH_REQUIRE_TYPE(PlatformSceneController);
NH_REQUIRE_TYPE(PlatformStartUp);
NH_REQUIRE_TYPE(SteamManager);
NH_REQUIRE_TYPE(SonySetup);
NH_REQUIRE_TYPE(GamePadPS5);
NH_REQUIRE_TYPE(PS5Manager);
NH_REQUIRE_TYPE(GamecoreManager);
NH_REQUIRE_TYPE(UDSManager);
NH_REQUIRE_TYPE(XboxStartUpDelay);
NH_REQUIRE_TYPE(DisableDebugger);
NH_REQUIRE_TYPE(DestroyAllEvents);
NH_REQUIRE_TYPE(KillSceneCoroutines);
NH_REQUIRE_TYPE(SceneDestroyCleanup);
NH_REQUIRE_TYPE(InstanceParent);

namespace nh {

// Engine types the demo scenes place.
NH_REQUIRE_TYPE(Camera);
// A scene file that names a type is not a reference the linker can see, so a type placed only by
// data needs a line here even when the rest of the engine builds without it.
NH_REQUIRE_TYPE(Light);
NH_REQUIRE_TYPE(MeshRenderer);
NH_REQUIRE_TYPE(BoxCollider);

// Empty on purpose: the call from the app is an undefined symbol that only this object file
// satisfies, which brings the references above along with it. Dropping the call because it seems
// to do nothing could lose types that scenes name.
void RequireGameTypes() {}

} // namespace nh
