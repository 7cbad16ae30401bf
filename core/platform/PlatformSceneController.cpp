/*
 * Switches a scene to its Android and Mobile object sets, then sets the static flags that other
 * components read, the physics timing and the log. Start drives it all: ActivatePlatformChanger
 * finds a platform's entry and PlatformChanger::Activate shows and hides its objects. The flags
 * are static, so they outlive the scene's controller.
 */
#include "core/platform/PlatformSceneController.h"

#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/object/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_STATIC_RESTORE(PlatformSceneController, Session, PlatformSceneController::PerformanceMode,
                  PlatformSceneController::isConsole, PlatformSceneController::KeepEngineLog);

NH_REGISTER_ENUM(Platform, {"Switch", Platform::Switch}, {"Xbox", Platform::Xbox},
                 {"Playstation", Platform::Playstation}, {"PC", Platform::PC}, {"Mac", Platform::Mac},
                 {"Console", Platform::Console}, {"Mobile", Platform::Mobile}, {"Android", Platform::Android},
                 {"iOS", Platform::iOS});

NH_REGISTER(PlatformChanger, "PlatformChanger")
    .Field("platform", &PlatformChanger::platform)
    .Field("EnableObjects", &PlatformChanger::EnableObjects)
    .Field("DisableObjects", &PlatformChanger::DisableObjects);

// Starts before the scene's other components, so whatever reads the switches when it starts sees them
// on in the controller's own scene too, wherever the scene lists it.
NH_REGISTER(PlatformSceneController, "PlatformSceneController")
    .Order(-100)
    .Field("PlatformChanges", &PlatformSceneController::PlatformChanges)
    .Op("ActivatePlatformChanger", &PlatformSceneController::ActivatePlatformChanger);

void PlatformChanger::Activate() const {
    for (size_t i = 0; i < EnableObjects.size(); ++i) {
        // A missing entry is logged with its index and skipped, so the rest of the list still
        // applies.
        if (nh::GameObject* object = EnableObjects[i].Get())
            object->SetActive(true);
        else
            nh::Log::Error("PlatformChanger: EnableObjects entry ", i, " is missing");
    }
    // Hiding comes second, so an object in both lists ends up inactive.
    for (size_t i = 0; i < DisableObjects.size(); ++i) {
        if (nh::GameObject* object = DisableObjects[i].Get())
            object->SetActive(false);
        else
            nh::Log::Error("PlatformChanger: DisableObjects entry ", i, " is missing");
    }
}

void PlatformSceneController::ActivatePlatformChanger(Platform platform) {
    for (const PlatformChanger& changer : PlatformChanges)
        if (changer.platform == platform) {
            // Only the first entry for a platform is applied; later duplicates are ignored, and a
            // platform without an entry changes nothing.
            changer.Activate();
            return;
        }
}

void PlatformSceneController::Start() {
    ActivatePlatformChanger(Platform::Android);
    // Mobile comes after Android and wins where the two sets disagree about an object.
    ActivatePlatformChanger(Platform::Mobile);
    PerformanceMode = true;
    isConsole = true;

    nh::PhysicsWorld& physics = nh::PhysicsWorld::Of(world());
    // Works on a copy and applies it whole, so the other physics settings keep their values.
    nh::PhysicsSettings settings = physics.settings();
    settings.solverIterations = 6;
    physics.ApplySettings(settings);
    // A step of 0.035 s is about 28.6 steps a second; the 0.1 s cap below is just under three
    // steps.
    nh::Time::SetFixedDeltaTime(0.035f);
    nh::Time::SetMaximumDeltaTime(0.1f);

    if (isConsole && !KeepEngineLog) nh::Log::SetEnabled(false);
}
