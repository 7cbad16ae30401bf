/*
 * Runs a graph by hand from a single routine in place of the engine's own updates. Both request
 * methods run Setup if it has not finished, then go to EnsureTicking, which starts the routine or
 * leaves a live one alone. The routine reads the remaining time and the player's distance afresh
 * every frame, so a request steers a loop that is already running just by changing that state.
 */
#include "characters/graphupdate/FSMManualUpdate.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "interactables/StateInteractable.h"

NH_REGISTER(FSMManualUpdate, "FSMManualUpdate")
    .Field("delaySetup", &FSMManualUpdate::delaySetup)
    .Field("fsm", &FSMManualUpdate::fsm)
    .Field("player", &FSMManualUpdate::player)
    .Op("ManualUpdate", &FSMManualUpdate::ManualUpdate)
    .Op("TempManualUpdate", &FSMManualUpdate::TempManualUpdate)
    .Op("ChangeUpdateMode", &FSMManualUpdate::ChangeUpdateMode);

namespace {

// A request made during the wait may already have run Setup, and a second run would restart the
// graph under it, so isSetup is tested again after the wait.
nh::Routine DelayedSetup(nh::Ref<FSMManualUpdate> self) {
    co_await nh::WaitSeconds(FSMManualUpdate::DelaySetupSeconds);
    if (FSMManualUpdate* update = self.Get(); update && !update->isSetup) update->Setup();
}

} // namespace

void FSMManualUpdate::Start() {
    if (!delaySetup) {
        Setup();
        return;
    }
    // Until then the graph runs in its normal update mode.
    StopAllRoutines();
    StartRoutine(DelayedSetup(nh::Ref<FSMManualUpdate>(this)));
}

void FSMManualUpdate::Setup() {
    if (!stateInteractable) stateInteractable = GetComponent<OrsolinClone::StateInteractable>();
    if (!fsm) fsm = GetComponent<nh::GraphOwner>();
    nh::GraphOwner* owner = fsm.Get();
    if (owner && !owner->startOnEnable) return;
    if (!player)
        if (nh::GameObject* found = nh::GameObject::Find("Player")) player = &found->transform();
    // An object without a graph owner still counts as set up; PlayerNear then answers false.
    if (owner) {
        owner->SetUpdateMode(nh::UpdateMode::Manual);
        owner->RestartGraph();
    }
    isSetup = true;
}

void FSMManualUpdate::ChangeUpdateMode(nh::UpdateMode mode) {
    // Works before Setup has filled fsm: the owner is then looked up for this call without being
    // stored.
    nh::GraphOwner* owner = fsm ? fsm.Get() : GetComponent<nh::GraphOwner>();
    if (!owner) return;
    owner->SetUpdateMode(mode);
    owner->RestartGraph();
    // Asked after the restart, so StartGraph is called just for a graph that the restart left
    // stopped.
    if (!owner->isRunning()) owner->StartGraph();
}

bool FSMManualUpdate::PlayerNear() const {
    const nh::GraphOwner* owner = fsm.Get();
    const nh::Transform* body = player.Get();
    if (!owner || !owner->isActiveAndEnabled() || !body) return false;
    return nh::Vector3::Distance(body->position(), transform().position()) <= NearDistance;
}

void FSMManualUpdate::ManualUpdate() {
    if (!isSetup) Setup();
    EnsureTicking();
}

void FSMManualUpdate::TempManualUpdate() {
    if (!isSetup) Setup();
    tempRemaining_ = TempSeconds;
    EnsureTicking();
}

void FSMManualUpdate::EnsureTicking() {
    // Both tests are needed: a routine killed from outside never reaches its last lines, so
    // isRunning stays true and the handle alone shows that it is dead.
    if (isRunning && nh::Scheduler::IsRunning(ticking_)) return;
    ticking_ = nh::Scheduler::RunLinked(Ticking(this), *this);
}

// Linked to the component, so it ends with it; scene clean-up kills it too.
nh::Routine FSMManualUpdate::Ticking(FSMManualUpdate* self) {
    while (true) {
        // Taken before the tick, so a timer set from inside Tick on an untimed frame is not
        // charged for that frame. With 0.01 s left and a 0.02 s frame the timer ends at -0.01, and
        // the next pass lets the distance decide.
        const bool timed = self->tempRemaining_ > 0;
        if (!timed && !self->PlayerNear()) break;
        self->isRunning = true;
        if (nh::GraphOwner* owner = self->fsm.Get()) owner->Tick();
        if (timed) self->tempRemaining_ -= nh::Time::deltaTime();
        co_await nh::NextFrame();
    }
    self->tempRemaining_ = 0;
    self->isRunning = false;
}
