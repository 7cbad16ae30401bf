/*
 * Implements graph tasks that load scenes, fade sound, materials and fog, and write fields or
 * blackboard variables. The registration block ties each task and its parameters to the names used
 * for them in graphs. A run begins in OnExecute and lasts until EndAction; the scene load also
 * polls in OnUpdate. Tasks that can wait for a tween hand it a callback from EndOnCompletion,
 * which uses the task's run counter to ignore tweens left over from earlier runs. Missing targets
 * are logged and the task still ends with success, so the graph moves on.
 */
#include "flow/scenes/SceneActions.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTweens.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

NH_REGISTER_ENUM_AS(LoadSceneMode, nh::LoadSceneMode, "LoadSceneMode", {"Single", nh::LoadSceneMode::Single},
                    {"Additive", nh::LoadSceneMode::Additive});

namespace GraphTasks {

namespace {

// The build index of the scene that becomes active once a new game's scenes are in.
constexpr int GameplayBuildIndex = 1;

// Summaries can be asked for before an agent is set, so null gives the caller's placeholder text.
std::string AgentName(const nh::Component* agent, const char* none) {
    return agent ? agent->gameObject().name() : std::string(none);
}

} // namespace

// `runs` is held by reference and `run` by value. The first run captures 1; if the task starts
// again the counter becomes 2, and when the first tween completes, 2 no longer equals 1 and
// nothing happens. The owner is tested first because `task` and `runs` may be gone along with the
// graph.
std::function<void()> EndOnCompletion(nh::ActionTask& task, int& runs) {
    nh::Ref<nh::GraphOwner> owner(task.owner());
    return [&task, &runs, owner, run = ++runs] {
        // The tween outlives the task's run: only the run that started it, on a live graph, ends.
        if (owner.Get() && runs == run) task.EndAction(true);
    };
}

// The strings are the lookup names, separate from the C++ members: renaming a member must leave
// its string alone, or existing graphs lose the parameter.
NH_REGISTER_TASKS(SceneActions) {
    using nh::TaskRegistry;
    // Declares the list's elements as ints; OnExecute still tests each entry and skips one that is
    // not.
    TaskRegistry::Action<LoadSceneAsync>("LoadSceneAsync")
        .Param("SceneNames", &LoadSceneAsync::SceneNames, nh::VarType{nh::VarKind::List, nh::VarKind::Int, ""})
        .Param("Mode", &LoadSceneAsync::Mode);
    TaskRegistry::Action<FadeAudio>("FadeAudio")
        .Param("EndVolume", &FadeAudio::EndVolume)
        .Param("Speed", &FadeAudio::Speed)
        .Param("WaitUntilComplete", &FadeAudio::WaitUntilComplete)
        .Param("Play", &FadeAudio::Play)
        .Param("Stop", &FadeAudio::Stop)
        .Param("ResetVolume", &FadeAudio::ResetVolume);
    TaskRegistry::Action<FadeMaterial>("FadeMaterial")
        .Param("EndValue", &FadeMaterial::EndValue)
        .Param("Speed", &FadeMaterial::Speed)
        .Param("WaitUntilComplete", &FadeMaterial::WaitUntilComplete);
    TaskRegistry::Action<FogTween>("FogTween")
        .Param("TargetFogColor", &FogTween::TargetFogColor)
        .Param("EndDistTarget", &FogTween::EndDistTarget)
        .Param("Duration", &FogTween::Duration);
    TaskRegistry::Action<TweenFloatField>("TweenFloatField")
        .Param("targetType", &TweenFloatField::targetType)
        .Param("fieldName", &TweenFloatField::fieldName)
        .Param("setValue", &TweenFloatField::setValue)
        .Param("Duration", &TweenFloatField::Duration)
        .Param("Wait", &TweenFloatField::Wait);
    TaskRegistry::Action<RemoteSetBBint>("RemoteSetBBint")
        .Param("varName", &RemoteSetBBint::varName)
        .Param("newValue", &RemoteSetBBint::newValue);
}

// LoadSceneAsync -------------------------------------------------------------------------------

void LoadSceneAsync::OnExecute() {
    // A second new game in one run must not wait on, or activate again, the first one's loads.
    loads.clear();
    activating_ = false;
    for (const nh::Value& entry : SceneNames.value()) {
        const int* buildIndex = entry.As<int>();
        if (!buildIndex) {
            LogError(nh::Str("SceneNames holds ", entry.ToString(), ", not a build index"));
            continue;
        }
        std::shared_ptr<nh::AsyncOperation> load = nh::SceneManager::LoadSceneAsync(*buildIndex, Mode.value());
        // Held straight after the load starts, before it can activate on its own ahead of the
        // others.
        load->allowSceneActivation = false;
        loads.push_back(std::move(load));
    }
    // Checked at once, so loads that are already settled need not wait for the next update. With
    // an empty list this call goes straight through to choosing the active scene.
    OnUpdate();
}

void LoadSceneAsync::OnUpdate() {
    // First phase, passed once per run. With loads at 0.9 and 0.4 it returns and tries again on
    // the next update; at 0.9 and 0.9 it releases both.
    if (!activating_) {
        // A held load stops at 0.9; one that failed is done (and has said why in the log).
        for (const auto& load : loads)
            if (load->progress() < 0.9f && !load->isDone()) return;
        for (const auto& load : loads) load->allowSceneActivation = true;
        activating_ = true;
    }
    // Activation happens at the start of a frame: the active scene can only be chosen once it is in.
    for (const auto& load : loads)
        if (!load->isDone()) return;
    // The lookup gives null if that scene was not in the list or failed to load. The task then
    // logs it and ends anyway, as waiting longer would not bring the scene in.
    if (nh::Scene* gameplay = nh::SceneManager::GetSceneByBuildIndex(GameplayBuildIndex))
        nh::SceneManager::SetActiveScene(*gameplay);
    else
        LogError(nh::Str("the scene of build index ", GameplayBuildIndex, " is not loaded; the active scene stays"));
    EndAction(true);
}

// FadeAudio ------------------------------------------------------------------------------------

std::string FadeAudio::Summary() const {
    return nh::Str("Fade Audio:<b>", AgentName(agent(), "NULL"), "</b> to <b>", EndVolume.value(), "</b>");
}

void FadeAudio::OnExecute() {
    nh::AudioSource* source = agent();
    if (Play.value()) source->Play();
    // The settings are copied now, so the callback uses the values this run started with and, when
    // not waiting, never touches the task.
    const bool wait = WaitUntilComplete.value();
    const bool stop = Stop.value();
    const float reset = ResetVolume.value();
    nh::Ref<nh::AudioSource> held(source);
    // Left empty when not waiting, since the task then ends below while the fade runs on.
    std::function<void()> end = wait ? EndOnCompletion(*this, runs_) : nullptr;
    // Stops before restoring the volume, so the jump is not heard: with EndVolume 0, Stop on and
    // ResetVolume 1, the source fades out, stops, and is back at 1 for its next play. A negative
    // ResetVolume, the default, keeps the faded volume, while 0 counts as a reset. `end` runs even
    // if the source is gone, or a waiting task would hang.
    nh::TweenVolume(*source, EndVolume.value(), Speed.value()).OnComplete([held, end, stop, reset] {
        nh::AudioSource* faded = held.Get();
        if (faded && stop) faded->Stop();
        if (faded && reset >= 0) faded->volume = reset;
        if (end) end();
    });
    if (!wait) EndAction(true);
}

// FadeMaterial ---------------------------------------------------------------------------------

std::string FadeMaterial::Summary() const {
    return nh::Str("<b>Fade Material:</b>", AgentName(agent(), "<b>NULL</b>"), " to ", EndValue.value());
}

void FadeMaterial::OnExecute() {
    nh::Renderer* renderer = agent()->gameObject().GetComponent<nh::Renderer>();
    // Nothing to fade: the task ends here, since no tween will be there to end it.
    if (!renderer) {
        nh::Log::Error("No Renderer on ", agent()->gameObject().name());
        EndAction(true);
        return;
    }
    renderer->material(); // its own instance, so the fade leaves the shared material alone
    const bool wait = WaitUntilComplete.value();
    // Relies on the material() call above: from then on sharedMaterial() returns this renderer's
    // own instance.
    nh::Tween fade = nh::TweenFade(renderer->sharedMaterial(), EndValue.value(), Speed.value());
    if (!wait) {
        EndAction(true);
        return;
    }
    // The material sets no tween target: the renderer's object ends the fade when it goes.
    fade.SetTarget(&agent()->gameObject()).OnComplete(EndOnCompletion(*this, runs_));
}

// FogTween -------------------------------------------------------------------------------------

std::string FogTween::Summary() const {
    return nh::Str("Tween Fog: <b>", nh::Value(TargetFogColor.value()).ToString(), "</b>");
}

// Does not wait: both tweens run on after the task has ended, and their equal durations bring
// colour and distance to their targets together.
void FogTween::OnExecute() {
    if (nh::Camera* view = nh::Camera::main()) {
        nh::TweenFogColor(*view, TargetFogColor.value(), Duration.value());
        nh::TweenFogEnd(*view, EndDistTarget.value(), Duration.value());
    } else {
        LogError("no main camera to tween the fog of");
    }
    EndAction(true);
}

// TweenFloatField ------------------------------------------------------------------------------

std::string TweenFloatField::Summary() const {
    if (fieldName.value().empty()) return "No Field Selected";
    return nh::Str(targetType.value().empty() ? std::string("Transform") : targetType.value(), ".", fieldName.value(),
                   " = ", setValue.value());
}

// An empty type means the transform here, in OnInit and in Summary; the three must agree, or the
// field would be looked up on one type and the agent taken from another.
nh::Component* TweenFloatField::FindAgent(nh::GameObject& object) const {
    const std::string type = targetType.value();
    if (type.empty()) return &object.transform();
    return nh::TypeRegistry::FindComponent(object, type);
}

// Returns an error text, or an empty string when the field is usable. An unknown type leaves
// `field_` null and so is reported as a missing field too.
std::string TweenFloatField::OnInit() {
    field_ = nullptr;
    const std::string type = targetType.value().empty() ? std::string("Transform") : targetType.value();
    const nh::TypeInfo* info = nh::TypeRegistry::Find(type);
    // Also yields the type that declares the field, which can be a base of `type`; FieldOf needs
    // it for its cast.
    if (info) field_ = info->FindField(fieldName.value(), &fieldOwner_);
    if (!field_) return "Missing Field: " + fieldName.value();
    // This test is what makes the cast to float* in FieldOf valid.
    if (field_->type->kind != nh::ValueKind::Float)
        return nh::Str("Field '", fieldName.value(), "' of ", type, " is not a float");
    return {};
}

// Casts to the declaring type first, because the field's address is worked out from that part of
// the object and not from the Component pointer. Needs a successful OnInit; gives null when the
// component is not of that type.
float* TweenFloatField::FieldOf(nh::Component& component) const {
    void* part = fieldOwner_->Cast(component);
    return part ? static_cast<float*>(field_->address(part)) : nullptr;
}

void TweenFloatField::OnExecute() {
    nh::Component* target = agentComponent();
    // Without Wait the value is written at once and Duration plays no part.
    if (!Wait.value()) {
        if (float* value = FieldOf(*target)) *value = setValue.value();
        EndAction(true);
        return;
    }
    // Read and written through the registry at every step; a destroyed agent ends the tween quietly.
    nh::Ref<nh::Component> held(target);
    auto get = [this, held] {
        nh::Component* c = held.Get();
        float* value = c ? FieldOf(*c) : nullptr;
        return value ? *value : 0.0f;
    };
    auto set = [this, held](float v) {
        if (nh::Component* c = held.Get())
            if (float* value = FieldOf(*c)) *value = v;
    };
    // Starts from what `get` reads: a field at 2 with setValue 5 and Duration 3 goes from 2 to 5
    // in three seconds, and then the task ends.
    nh::Tween::To(get, set, setValue.value(), Duration.value())
        .SetTarget(target)
        .OnComplete(EndOnCompletion(*this, runs_));
}

// RemoteSetBBint -------------------------------------------------------------------------------

std::string RemoteSetBBint::Summary() const {
    return nh::Str("<b>Set BBint:</b> ", AgentName(agent(), "NULL"), " ", varName.value(), " <b>to</b> ",
                   newValue.value());
}

void RemoteSetBBint::OnExecute() {
    nh::GraphOwner* remote = agent();
    nh::Blackboard* board = remote->blackboard.Get();
    // The owner's own reference wins; a blackboard on the same object is the fallback.
    if (!board) board = remote->gameObject().GetComponent<nh::Blackboard>();
    if (!board) {
        nh::Log::Error("no blackboard on ", remote->gameObject().name());
        EndAction(true);
        return;
    }
    // The variable must already exist as an int. A misspelt name or another type is logged and
    // nothing is written, so Set cannot add or retype a variable here.
    const nh::Variable* variable = board->Find(varName.value());
    if (!variable || variable->type.kind != nh::VarKind::Int)
        nh::Log::Error("Doesn't have ", varName.value(), " var");
    else
        board->Set(varName.value(), newValue.value());
    EndAction(true);
}

} // namespace GraphTasks
