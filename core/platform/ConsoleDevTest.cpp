/*
 * Deactivates its own object at start, provided the static PerformanceMode flag is set by then.
 */
#include "core/platform/ConsoleDevTest.h"

#include "core/platform/PlatformSceneController.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(ConsoleDevTest, "ConsoleDevTest");

void ConsoleDevTest::Start() {
    if (PlatformSceneController::PerformanceMode) gameObject().SetActive(false);
}
