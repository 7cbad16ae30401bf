/*
 * Takes the game from its first scene to NextScene. Awake sorts out the store objects, decides
 * which instance persists and sets the saved language, then starts SetupInputAndLoad on the
 * persistent instance. That routine waits, sets the input maps through SetupSwapInput, waits again
 * and loads the scene. The static instance links a later copy to the first one.
 */
#include "core/platform/PlatformStartUp.h"

#include "core/language/LanguageController.h"
#include "core/save/SaveFile.h"
#include "core/tables/Tags.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_STATIC_RESTORE(PlatformStartUp, Session, PlatformStartUp::instance, PlatformStartUp::EnterButtonSwap);

NH_REGISTER_ENUM(PlatformType, {"Steam", PlatformType::Steam}, {"GOG", PlatformType::GOG}, {"Itch", PlatformType::Itch},
                 {"Switch", PlatformType::Switch}, {"Xbox", PlatformType::Xbox},
                 {"Playstation", PlatformType::Playstation}, {"PS5", PlatformType::PS5});

NH_REGISTER(PlatformStartUp, "PlatformStartUp")
    .Field("NextScene", &PlatformStartUp::NextScene)
    .Field("selectedPlatform", &PlatformStartUp::selectedPlatform)
    .Field("Steam", &PlatformStartUp::Steam)
    .Field("GOG", &PlatformStartUp::GOG)
    .Op("StartSetupInput", &PlatformStartUp::StartSetupInput)
    .Op("CheckCircleEnter", &PlatformStartUp::CheckCircleEnter)
    .Op("SetupSwapInput", &PlatformStartUp::SetupSwapInput);

namespace {

using Tessoral::Tools::Language::LanguageController;

void DestroyIfSet(const nh::Ref<nh::GameObject>& object) {
    if (nh::GameObject* go = object.Get()) go->world().Destroy(*go);
}

} // namespace

void PlatformStartUp::Awake() {
    nh::Log::Info("Platform Startup()");
    nh::Application::SetTargetFrameRate(30);
    nh::QualitySettings::SetVSyncCount(2);

    // A store's object must be set as well as selected. With Steam selected but its reference
    // empty, the last branch runs and GOG's object is destroyed too, just as for Itch or a
    // console.
    if (selectedPlatform == PlatformType::Steam && Steam) {
        Steam->SetActive(true);
        DestroyIfSet(GOG);
    } else if (selectedPlatform == PlatformType::GOG && GOG) {
        GOG->SetActive(true);
        DestroyIfSet(Steam);
    } else {
        DestroyIfSet(Steam);
        DestroyIfSet(GOG);
    }

    // A later copy (the start-up scene shown again, after the credits) goes at the end of the frame; the rest of
    // its start-up still runs meanwhile, and the first one, kept across scenes, moves on to the next scene, as
    // the copy's own wait would end with it.
    PlatformStartUp* first = instance.Get();
    if (!first) instance = first = this;
    if (first != this) {
        world().Destroy(gameObject());
        // The routine runs on the first instance and reads that one's NextScene, so the later
        // copy's target has to be handed over. If the first held "A" and this copy holds "B", "B"
        // is loaded.
        first->NextScene = NextScene;
    } else {
        world().DontDestroyOnLoad(gameObject());
    }

    Tessoral::Tools::Language::LanguageTranslation language;
    // Language index 0 is used when no choice has been saved.
    language.TranslationIdx = SaveFile::GetConfig().Load<int>("CurrentLanguage", 0);
    LanguageController::SetActiveLanguage(language);

    // Started on the first instance because a later copy's object is gone by the end of the frame,
    // long before the 0.5 s wait is over.
    first->StartRoutine(first->SetupInputAndLoad());
}

void PlatformStartUp::StartSetupInput() {
    nh::Log::Info("Start Setupinput Coroutine");
    StartRoutine(SetupInputAndLoad());
}

void PlatformStartUp::CheckCircleEnter() { EnterButtonSwap = false; }

void PlatformStartUp::SetupSwapInput() {
    nh::Log::Info("Setup SwapInput");
    EnterButtonSwap = false;
    // These names must agree with the maps switched below: the plain sets are the ones in use, and
    // all three swapped sets are turned off. Of the plain sets only "Default" is enabled here; the
    // photo mode and menu maps are left as they were.
    Tags::DefaultMaps = "Default";
    Tags::PhotoModeMaps = "PhotoMode";
    Tags::MenuMaps = "Menu";
    nh::InputPlayer& player = nh::InputSystem::Of(world()).player();
    player.SetMapsEnabled(true, "Default");
    player.SetMapsEnabled(false, "DefaultSwap");
    player.SetMapsEnabled(false, "PhotoModeSwap");
    player.SetMapsEnabled(false, "MenuSwap");
}

nh::Routine PlatformStartUp::SetupInputAndLoad() {
    co_await nh::WaitRealSeconds(0.5f);
    SetupSwapInput();
    co_await nh::WaitRealSeconds(0.1f);
    // NextScene is read only now, about 0.6 s after the start, so a value assigned during the
    // waits still counts.
    nh::Log::Info("Load: ", NextScene);
    nh::SceneManager::LoadScene(NextScene);
}
