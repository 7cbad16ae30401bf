/*
 * The console flag is read at each enable, so an object enabled before
 * PlatformSceneController::Start sets it keeps its place until it is next enabled.
 */
#include "core/platform/ConsoleUIPosition.h"

#include "core/platform/PlatformSceneController.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

NH_REGISTER(ConsoleUIPosition, "ConsoleUIPosition").Field("consolePosition", &ConsoleUIPosition::consolePosition);

void ConsoleUIPosition::OnEnable() {
    if (!PlatformSceneController::isConsole) return;
    if (!rect) rect = GetComponent<nh::RectTransform>();
    if (nh::RectTransform* r = rect.Get()) r->anchoredPosition = {consolePosition.x, consolePosition.y};
}
