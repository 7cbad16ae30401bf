/*
 * Logs the request, then asks the engine to end the application.
 */
#include "world/QuitGame.h"

#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_REGISTER(QuitGame, "QuitGame").Op("Quit", &QuitGame::Quit);

void QuitGame::Quit() {
    nh::Log::Info("Quit game");
    nh::Application::Quit();
}
