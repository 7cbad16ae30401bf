/*
 * Implements the turning wheels of a number lock and the gamepad loop that works them. A press
 * changes a wheel's digit at once and turns the wheel by a tween, and changedEvent follows when
 * the tween ends. CheckSolution compares the digits with the combination and, on a match, fires
 * solvedEvent and leaves puzzle mode. While puzzle mode is on, one routine ticks the graph, moves
 * the selection and presses wheels, with one shared delay spacing its actions.
 */
#include "interactables/CombinationLock.h"

#include <algorithm>

#include "core/audio/AudioSourceRandom.h"
#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"

namespace OrsolinClone {

NH_REGISTER(CombinationLockCylinder, "CombinationLockCylinder")
    .Base<ClickableObject>()
    .Field("Number", &CombinationLockCylinder::Number)
    .Field("turnDuration", &CombinationLockCylinder::turnDuration)
    .Field("audioSourceRandom", &CombinationLockCylinder::audioSourceRandom)
    .Field("isBusy", &CombinationLockCylinder::isBusy)
    .Field("changedEvent", &CombinationLockCylinder::changedEvent)
    .Field("initialValue", &CombinationLockCylinder::initialValue)
    .Op("MouseDown", &CombinationLockCylinder::Press)
    .Op("ResetCylinder", &CombinationLockCylinder::ResetCylinder);

NH_REGISTER(CombinationLock, "CombinationLock")
    .Field("combination", &CombinationLock::combination)
    .Field("cylinder", &CombinationLock::cylinder)
    .Field("solvedEvent", &CombinationLock::solvedEvent)
    .Field("selectedCylinder", &CombinationLock::selectedCylinder)
    .Field("arrow", &CombinationLock::arrow)
    .Field("idx", &CombinationLock::idx)
    .Field("fsm", &CombinationLock::fsm)
    .Field("delay", &CombinationLock::delay)
    .Field("puzzleOn", &CombinationLock::puzzleOn)
    .Op("ActivatePuzzleMode", &CombinationLock::ActivatePuzzleMode)
    .Op("CheckSolution", &CombinationLock::CheckSolution);

namespace {

// Changes the roll alone and keeps the other two angles, so a wheel mounted at a tilt stays
// tilted.
void SetRoll(nh::Transform& transform, float roll) {
    nh::Vector3 euler = transform.localEulerAngles();
    euler.z = roll;
    transform.SetLocalEulerAngles(euler);
}

nh::InputSystem* Input() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? &nh::InputSystem::Of(*world) : nullptr;
}

} // namespace

// The digit set in the scene becomes the one ResetCylinder goes back to.
void CombinationLockCylinder::Awake() { initialValue = Number; }

void CombinationLockCylinder::MouseDown(nh::Vector2 mouse) {
    ClickableObject::MouseDown(mouse);
    if (isBusy) return;
    isBusy = true;
    if (AudioSourceRandom* click = audioSourceRandom.Get()) click->PlayRandom();
    // The digit is already the new one while the wheel is still turning, so a check made during
    // the turn judges the coming digit.
    ++Number;
    nh::Ref<CombinationLockCylinder> self(this);
    auto finished = [self] {
        CombinationLockCylinder* wheel = self.Get();
        if (!wheel) return;
        // The event comes before the flag is cleared, so a listener that presses this wheel again
        // from inside it is ignored.
        wheel->changedEvent.Invoke();
        wheel->isBusy = false;
    };
    if (Number < 10) {
        nh::TweenLocalRotate(transform(), {0, 0, StepDegrees}, turnDuration, nh::RotateMode::FastBeyond360)
            .SetRelative()
            .OnComplete(finished);
        return;
    }
    // Past 9 the wheel goes to the fixed roll of 0 instead of a relative step. Digit 9 stands at 9
    // x 36 - 170 = 154 degrees, and -170 is the same angle as 190, which is 36 further on. The
    // fixed target also drops any rounding error left by the relative turns.
    Number = 0;
    nh::Vector3 end = transform().localEulerAngles();
    end.z = ZeroRoll;
    nh::TweenLocalRotate(transform(), end, turnDuration).OnComplete(finished);
}

void CombinationLockCylinder::ResetCylinder() {
    Number = initialValue;
    SetRoll(transform(), RollOf(Number));
}

void CombinationLock::Start() {
    if (!fsm) fsm = GetComponent<nh::GraphOwner>();
}

void CombinationLock::ActivatePuzzleMode(bool on) {
    nh::Log::Info("Activate Puzzle Mode: ", on ? "True" : "False");
    // Switching off only lowers the flag, and the loop ends when it next tests it. Switched on
    // again before that, the same loop carries on.
    puzzleOn = on;
    if (!on) {
        if (nh::GameObject* marker = arrow.Get()) marker->SetActive(false);
        return;
    }
    Message::MobileInputStateUpdate.Raise(PlayerMode::MousePuzzle);
    // A second activation while the loop runs keeps the one loop: two would step the wheels twice.
    if (nh::Scheduler::IsRunning(loop_)) return;
    loop_ = StartRoutine(PuzzleLoop());
}

bool CombinationLock::Matches() const {
    if (combination.size() != cylinder.size()) return false;
    for (size_t i = 0; i < cylinder.size(); ++i) {
        // An empty wheel reference counts as a mismatch, so a lock with a missing wheel stays
        // shut.
        const CombinationLockCylinder* wheel = cylinder[i].Get();
        if (!wheel || wheel->Number != combination[i]) return false;
    }
    return true;
}

void CombinationLock::CheckSolution() {
    // Matches would refuse these lengths too; the test is repeated here to put the reason in the
    // log.
    if (combination.size() != cylinder.size()) {
        nh::Log::Warning("CombinationLock ", gameObject().name(), ": the combination has ", combination.size(),
                         " digits for ", cylinder.size(), " wheels; it cannot be solved");
        return;
    }
    if (!Matches()) return;
    // Listeners run while puzzleOn is still set; puzzle mode ends after they return.
    solvedEvent.Invoke();
    ActivatePuzzleMode(false);
    nh::Log::Info("Solved");
}

nh::Routine CombinationLock::PuzzleLoop() {
    while (puzzleOn) {
        PuzzleStep();
        co_await nh::NextFrame();
    }
    // The last step after leaving puzzle mode ticks the graph once more but neither selects nor presses,
    // and the arrow stays hidden: showing it again here would leave it over a lock no longer in use.
    if (nh::GraphOwner* graph = fsm.Get()) graph->Tick();
    if (nh::GameObject* marker = arrow.Get()) marker->SetActive(false);
}

void CombinationLock::PuzzleStep() {
    if (nh::GraphOwner* graph = fsm.Get()) graph->Tick();
    nh::InputSystem* input = Input();
    nh::InputPlayer* player = input ? input->GetPlayer(0) : nullptr;
    // The last device used must be a joystick, so touching another one hides the arrow and
    // suspends selection until the pad is used again.
    const bool pad =
        player && !player->joystickIds().empty() && input->lastActiveController().type == nh::ControllerType::Joystick;
    nh::GameObject* marker = arrow.Get();
    if (!pad) {
        if (marker) marker->SetActive(false);
        return;
    }
    if (marker) marker->SetActive(true);
    const int count = int(cylinder.size());
    // Without wheels the clamp below would get an upper bound of -1, and the indexing would read
    // outside the list.
    if (count == 0) return;
    const float vertical = player->GetAxis("Move Vertical");
    // The delay counts from the last accepted action. At 0.02 s a frame, a held stick moves again
    // on the thirteenth frame, when the delay is 0.26.
    if (vertical > StickThreshold && delay >= PressSpacing) {
        // Up goes to the lower index and wraps: with four wheels, 0 goes to 3. Down does the
        // reverse.
        idx = idx <= 0 ? count - 1 : idx - 1;
        delay = 0;
    }
    if (vertical < -StickThreshold && delay >= PressSpacing) {
        idx = idx >= count - 1 ? 0 : idx + 1;
        delay = 0;
    }
    // idx is also a scene field, so it may lie outside the list before it is used as an index.
    idx = std::clamp(idx, 0, count - 1);
    selectedCylinder = cylinder[size_t(idx)];
    CombinationLockCylinder* selected = selectedCylinder.Get();
    if (marker && selected) marker->transform().SetPosition(selected->transform().position());
    // A selection made this frame has just zeroed the delay, so a button held together with the
    // stick waits for its turn.
    if ((player->GetButton("Action") || player->GetButton("Jump") || player->GetButton("UISubmit")) &&
        delay >= PressSpacing) {
        // Calls the wheel directly, without a pointer event, so it is not marked as held and no
        // drag or release follows. A wheel still turning ignores the call, yet the rumble and the
        // delay reset happen all the same.
        if (selected) selected->MouseDown({});
        if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(0.05f, 0.1f);
        delay = 0;
    }
    delay += nh::Time::unscaledDeltaTime();
}

} // namespace OrsolinClone
