/*
 * Turns orders to go to a point, follow, stop or warp into agent settings, and the agent's
 * steering into motor input. NavTo plans a route once, while a follow plans again from a scheduled
 * routine; both drive the same agent, so the latest route replaces the one before. Update reads
 * the agent's desired velocity, scales it by the current preset and passes it to the motor. NavTo,
 * StartFollow, WarpTo and SetSpeed run EnsureStarted first, so they also work when called before
 * Start.
 */
#include "characters/NavigationController.h"

#include <algorithm>

#include "characters/Motor2d.h"
#include "core/modes/DifficultyManager.h"
#include "core/util/InstanceParent.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

namespace Humanoid::Agent {

NH_REGISTER_ENUM_AS(NavigationSpeedNav, NavigationSpeed, "NavigationController.SpeedNav",
                    {"Walk", NavigationSpeed::Walk}, {"WalkBrisk", NavigationSpeed::WalkBrisk},
                    {"Run", NavigationSpeed::Run}, {"RunQuick", NavigationSpeed::RunQuick},
                    {"Crawling", NavigationSpeed::Crawling}, {"WalkSlow", NavigationSpeed::WalkSlow},
                    {"RunSlow", NavigationSpeed::RunSlow});
NH_REGISTER_ENUM_AS(NavigationModeType, NavigationController::ModeType, "NavigationController.ModeType",
                    {"CalculatePath", NavigationController::ModeType::CalculatePath},
                    {"SetDestination", NavigationController::ModeType::SetDestination});

using NavSpeedSetting = NavigationController::NavSpeedSetting;
NH_REGISTER(NavSpeedSetting, "NavigationController.NavSpeedSetting")
    .Field("Speed", &NavSpeedSetting::Speed)
    .Field("CurrentSpeed", &NavSpeedSetting::CurrentSpeed)
    .Field("navAgentSpeed", &NavSpeedSetting::navAgentSpeed)
    .Field("navAgentAngularSpeed", &NavSpeedSetting::navAgentAngularSpeed)
    .Field("navAgentAcceleration", &NavSpeedSetting::navAgentAcceleration)
    .Field("animatorSpeed", &NavSpeedSetting::animatorSpeed)
    .Field("motor2dMoveSpeedMultiplier", &NavSpeedSetting::motor2dMoveSpeedMultiplier)
    .Field("motor2dAnimSpeedMultiplier", &NavSpeedSetting::motor2dAnimSpeedMultiplier);

// The op "Speed" is bound to the setter SetSpeed, not to the getter of that name. Values that
// change at run time, such as CurrentSpeed and speedNavMine, are not registered.
NH_REGISTER(NavigationController, "NavigationController")
    .Field("Mode", &NavigationController::Mode)
    .Field("canCrawl", &NavigationController::canCrawl)
    .Field("NavSpeedSettings", &NavigationController::NavSpeedSettings)
    .Field("CHangeSpeedPerDifficulty", &NavigationController::CHangeSpeedPerDifficulty)
    .Field("animator", &NavigationController::animator)
    .Op("StopNav", &NavigationController::StopNav)
    .Op("StopFollow", &NavigationController::StopFollow)
    .Op("CrouchToggle", &NavigationController::CrouchToggle)
    .Op("ChangeSpeedValue", &NavigationController::ChangeSpeedValue)
    .Op("Speed", &NavigationController::SetSpeed);

namespace {

// NavTo raises a stopping distance of zero or less to this; a follow uses its caller's distance
// unchanged.
constexpr float MinStoppingDistance = 0.1f;
constexpr float AgentRadius = 0.26f;
constexpr float FollowReplanSeconds = 0.5f;
// How far along its path the agent looks for crawl ground in Update.
constexpr float CrawlLookAhead = 0.1f;

// Avoidance priorities are drawn from a stream of their own that follows the run's seed.
nh::RandomGenerator& PriorityDraws() {
    // Built on the first call and shared by all controllers, so each one that starts takes the
    // next draw.
    static nh::RandomStream stream(0x4E415643u);
    return stream.generator();
}

} // namespace

// With the clamp, a preset of speed 4.5, acceleration 12 and move multiplier 1.2 comes out as 3,
// 10 and 1; negative values are raised to 0. Turning speed and animation speeds are not part of
// the result, so SetSpeed takes them straight from the record.
NavigationController::AppliedSpeed NavigationController::SpeedFor(const NavSpeedSetting& s, bool easyClamp) {
    if (!easyClamp) return {s.navAgentSpeed, s.navAgentAcceleration, s.motor2dMoveSpeedMultiplier};
    return {std::clamp(s.navAgentSpeed, 0.0f, 3.0f), std::clamp(s.navAgentAcceleration, 0.0f, 10.0f),
            std::clamp(s.motor2dMoveSpeedMultiplier, 0.0f, 1.0f)};
}

void NavigationController::EnsureStarted() {
    if (started_) return;
    // Set before the work below, because SetSpeed at the end calls EnsureStarted again and would
    // otherwise recurse without end.
    started_ = true;
    agent_ = GetComponent<nh::NavMeshAgent>();
    rigidbody_ = GetComponent<nh::Rigidbody>();
    // A motor or animator assigned before the start, for instance through SetAnimator, is kept.
    if (!motor2d) motor2d = GetComponent<Motor2d>();
    if (!animator) animator = GetComponent<nh::Animator>();
    if (nh::NavMeshAgent* a = agent_.Get()) {
        // The motor turns the body and the physics step moves it; the agent only plans and steers.
        a->updateRotation = false;
        a->updatePosition = false;
        // Must be read before an order changes the agent's distance, since StopFollow writes this
        // value back.
        stoppingDistanceDefault = a->stoppingDistance;
        a->obstacleAvoidanceType = nh::ObstacleAvoidanceType::LowQualityObstacleAvoidance;
        a->radius = AgentRadius;
        a->avoidancePriority = PriorityDraws().Range(1, 100);
    }
    nh::Transform* parent = nullptr;
    if (InstanceParent* instances = InstanceParent::i.Get()) parent = instances->Transform.Get();
    // The marker is not a child of the character, so it stays at the destination while the
    // character walks towards it.
    nh::GameObject& marker = world().CreateObject("Marker " + gameObject().name(), parent);
    marker.transform().SetPosition(transform().position());
    navMarker = &marker.transform();
    const int crawl = nh::NavMesh::GetAreaFromName("Crawl");
    // A negative index means there is no area named "Crawl"; the mask is then 0 rather than one
    // built from a bad index.
    crawlNavAreaMask = crawl < 0 ? 0 : nh::NavMesh::AreaMask(crawl);
    // Comes last because it writes to the agent, motor and animator found above.
    SetSpeed(SpeedNav::Walk);
}

void NavigationController::Start() { EnsureStarted(); }

nh::NavMeshAgent* NavigationController::agent() const { return agent_.Get(); }
nh::Rigidbody* NavigationController::body() const { return rigidbody_.Get(); }

void NavigationController::OnDisable() { StopFollow(); }

void NavigationController::SetSpeed(SpeedNav value) {
    EnsureStarted();
    const auto record = std::find_if(NavSpeedSettings.begin(), NavSpeedSettings.end(),
                                     [value](const NavSpeedSetting& s) { return s.Speed == value; });
    // speedNavMine keeps its old value here, so a follow that wants the missing preset asks for it
    // again on each pass.
    if (record == NavSpeedSettings.end()) {
        nh::Log::Warning(gameObject().name(), ": no speed preset ", int(value), " in NavSpeedSettings");
        return;
    }
    CurrentSpeed = record->CurrentSpeed;
    // Difficulty and flag are read only when a preset is applied; changing either later has no
    // effect until the next SetSpeed.
    const bool clamp = DifficultyManager::CurrentDifficulty == DifficultyLevel::Easy && CHangeSpeedPerDifficulty;
    const AppliedSpeed applied = SpeedFor(*record, clamp);
    Motor2d* motor = motor2d.Get();
    if (nh::NavMeshAgent* a = agent_.Get()) {
        a->speed = applied.agentSpeed;
        a->acceleration = applied.agentAcceleration;
        a->angularSpeed = record->navAgentAngularSpeed;
    }
    if (motor) {
        motor->MoveSpeedMultiplier = applied.moveSpeedMultiplier;
        // The divisor is the input Update sends at cruise, held between 0.01 and 1. Agent speed 1
        // with CurrentSpeed 0.4 gives 1 / 0.4 = 2.5; agent speed 3 gives 1.2, held to 1, so 3. The
        // lower bound avoids a division by zero when the speed is 0.
        motor->m_AnimSpeedMultiplier = record->motor2dAnimSpeedMultiplier;
        // A body whose clips carry no root motion keeps pace with its agent at cruise.
        motor->RootMotionFallbackSpeed =
            applied.agentSpeed / std::clamp(applied.agentSpeed * CurrentSpeed, 0.01f, 1.0f);
    }
    if (nh::Animator* a = animator.Get()) a->speed = record->animatorSpeed;
    speedNavMine = value;
}

// Takes a complete path to the exact target first. A partial or refused path falls back to the
// mesh point sampled near the target, and that point is returned instead, so callers must place
// the marker on the result and not on their own target. The agent's stopped flag is left to the
// caller.
std::optional<nh::Vector3> NavigationController::CalculatePath(nh::Vector3 target, float range) {
    nh::NavMeshAgent* a = agent_.Get();
    if (!a) return std::nullopt;
    nh::NavMeshPath path;
    a->CalculatePath(target, path);
    if (path.status() == nh::NavMeshPathStatus::PathComplete && a->SetPath(path)) return target;
    nh::NavMeshHit hit;
    if (!nh::NavMesh::SamplePosition(target, hit, range, nh::NavMesh::AllAreas)) return std::nullopt;
    if (!a->SetDestination(hit.position)) return std::nullopt;
    return hit.position;
}

bool NavigationController::NavTo(nh::Vector3 target, float offMeshSearchRange) {
    EnsureStarted();
    nh::NavMeshAgent* a = agent_.Get();
    if (!a) return false;
    if (a->stoppingDistance <= 0) a->stoppingDistance = MinStoppingDistance;
    // A new order cancels a remembered one, which would otherwise be sent later and replace this
    // route.
    waitingForMesh_.reset();
    if (!a->isOnNavMesh()) {
        // The false returned here means "not yet": Update repeats the call with the same target
        // and range once the agent is on the mesh.
        waitingForMesh_.emplace(target, offMeshSearchRange);
        a->SetIsStopped(false);
        return false;
    }
    bool found = true;
    // In this mode the search range is not used and the marker is not moved.
    if (Mode == ModeType::SetDestination) {
        found = a->SetDestination(target);
    } else if (const auto point = CalculatePath(target, offMeshSearchRange)) {
        if (nh::Transform* marker = navMarker.Get()) marker->SetPosition(*point);
    } else {
        found = false; // nothing reachable near the target: the agent keeps the way it was going
    }
    // Lifts an earlier StopNav even when no route was found, so the agent goes on along the route
    // it already had.
    a->SetIsStopped(false);
    return found;
}

bool NavigationController::NavTo(nh::Vector3 targetPos, nh::Quaternion targetRot) {
    EnsureStarted();
    // Only the marker receives the rotation, and it does so even if the move itself fails or has
    // to wait.
    if (nh::Transform* marker = navMarker.Get()) marker->SetRotation(targetRot);
    return NavTo(targetPos, DefaultSearchRange);
}

// Reads the target's pose once; a target that moves afterwards is tracked only by StartFollow.
bool NavigationController::NavTo(nh::Transform& target) { return NavTo(target.position(), target.rotation()); }

float NavigationController::StoppingDistance() const {
    const nh::NavMeshAgent* a = agent_.Get();
    return a ? a->stoppingDistance : 0.0f;
}

void NavigationController::SetStoppingDistance(float value) {
    // Starting first lets EnsureStarted save the authored distance before this value replaces it.
    // StopFollow later discards the value set here.
    EnsureStarted();
    if (nh::NavMeshAgent* a = agent_.Get()) a->stoppingDistance = value;
}

// Also forgets a destination still waiting for the mesh. A running follow is not ended, and its
// next pass sets the agent moving again, so call StopFollow as well to keep the character
// standing.
void NavigationController::StopNav() {
    waitingForMesh_.reset();
    if (nh::NavMeshAgent* a = agent_.Get()) a->SetIsStopped(true);
}

void NavigationController::StartFollow(nh::Transform& target, SpeedNav speed, float stoppingDistance) {
    StartFollow(target, speed, speed, 0, stoppingDistance);
}

void NavigationController::StartFollow(nh::Transform& target, SpeedNav normalSpeed, SpeedNav maxSpeed, float maxDist,
                                       float stoppingDistance) {
    EnsureStarted();
    // Two loops would re-plan against each other twice a second.
    StopFollow();
    // Run after StopFollow, which would otherwise kill the new loop and reset its stopping
    // distance.
    follow_ = nh::Scheduler::Run(FollowLoop(nh::Ref<NavigationController>(this), nh::Ref<nh::Transform>(&target),
                                            normalSpeed, maxSpeed, maxDist, stoppingDistance));
}

// Static, with references taken by value: they live in the coroutine's own frame and are resolved
// anew after each wait, so the loop notices when the controller or target has gone.
nh::Routine NavigationController::FollowLoop(nh::Ref<NavigationController> self, nh::Ref<nh::Transform> target,
                                             SpeedNav normalSpeed, SpeedNav maxSpeed, float maxDist,
                                             float stoppingDistance) {
    if (NavigationController* c = self.Get()) {
        if (nh::NavMeshAgent* a = c->agent_.Get()) a->stoppingDistance = stoppingDistance;
        c->followTarget = target;
    }
    while (true) {
        NavigationController* c = self.Get();
        nh::Transform* t = target.Get();
        // Ending here leaves the agent's route and stopping distance as they are; StopFollow
        // restores the distance.
        if (!c || !t) co_return;
        // Beyond maxDist the character hurries at maxSpeed; within it, normalSpeed. The short form
        // gives both the same preset, which then stays in force.
        const float distance = nh::Vector3::Distance(c->transform().position(), t->position());
        // With maxDist 5, a gap of 5.1 gives maxSpeed and a gap of exactly 5 gives normalSpeed.
        const SpeedNav wanted = distance > maxDist ? maxSpeed : normalSpeed;
        // Applied only on a change, so a value set through SetNavAgentSpeed and its siblings lasts
        // until the follow switches presets.
        if (c->speedNavMine != wanted) c->SetSpeed(wanted);
        if (const auto point = c->CalculatePath(t->position(), DefaultSearchRange))
            if (nh::Transform* marker = c->navMarker.Get()) marker->SetPosition(*point);
        if (nh::NavMeshAgent* a = c->agent_.Get()) a->SetIsStopped(false);
        co_await nh::WaitSeconds(FollowReplanSeconds);
    }
}

void NavigationController::StopFollow() {
    nh::NavMeshAgent* a = agent_.Get();
    // Before EnsureStarted there is no agent here, so an early OnDisable cannot write the still
    // unset default over the authored distance.
    if (!a) return;
    nh::Scheduler::Kill(follow_);
    follow_ = {};
    // Happens even if no follow was running. The agent is not stopped and finishes its last route.
    a->stoppingDistance = stoppingDistanceDefault;
}

bool NavigationController::isFollowing() const { return nh::Scheduler::IsRunning(follow_); }

void NavigationController::WarpTo(nh::Transform& target, bool onNavMesh) {
    EnsureStarted();
    StopFollow();
    nh::NavMeshAgent* a = agent_.Get();
    nh::Rigidbody* rb = rigidbody_.Get();
    // Agent and body are switched off before the transform is written, so neither acts on the
    // character during the jump.
    if (a) a->SetEnabled(false);
    if (rb) rb->SetIsKinematic(true);
    transform().SetPositionAndRotation(target.position(), target.rotation());
    if (!onNavMesh) return; // parked until something enables the agent and the body again
    if (a) a->SetEnabled(true);
    if (Motor2d* motor = motor2d.Get()) motor->physicsDriven = false; // navigation has the body again
    if (rb) {
        rb->SetIsKinematic(false);
        // The body starts from rest at the new place.
        rb->SetVelocity({});
    }
}

void NavigationController::CrouchToggle(bool toggle) {
    // With canCrawl on, Update overwrites this on each frame the agent is moving, so the toggle
    // lasts only while the agent stands.
    isCrawling = toggle;
    if (Motor2d* motor = motor2d.Get()) motor->isCrouching = toggle;
}

// Works before the start, which is why it looks up the motor itself. Passing null makes Update
// return early.
void NavigationController::SetAnimator(nh::Animator* newAni) {
    animator = newAni;
    if (!motor2d) motor2d = GetComponent<Motor2d>();
    if (Motor2d* motor = motor2d.Get()) motor->SetAnimator(newAni);
}

// This and the two setters below bypass the preset: the value holds until the next SetSpeed, and
// nothing happens if the component has not been found yet.
void NavigationController::SetNavAgentSpeed(float value) {
    if (nh::NavMeshAgent* a = agent_.Get()) a->speed = value;
}
void NavigationController::SetMoveSpeedMultiplier(float value) {
    if (Motor2d* motor = motor2d.Get()) motor->MoveSpeedMultiplier = value;
}
void NavigationController::SetAnimSpeedMultiplier(float value) {
    if (Motor2d* motor = motor2d.Get()) motor->m_AnimSpeedMultiplier = value;
}

void NavigationController::Update() {
    EnsureStarted();
    if (!animator) {
        if (!warnedNoAnimator_) nh::Log::Warning(gameObject().name(), ": Animator null");
        warnedNoAnimator_ = true;
        // Without an animator neither a waiting destination nor the motor is served.
        return;
    }
    nh::NavMeshAgent* a = agent_.Get();
    if (waitingForMesh_ && a && a->isOnNavMesh()) {
        // Copied out because NavTo clears waitingForMesh_.
        const auto [target, range] = *waitingForMesh_;
        NavTo(target, range);
    }
    nh::Vector3 move;
    if (a && a->isActiveAndEnabled() && !a->isStopped()) {
        if (canCrawl) {
            nh::NavMeshHit hit;
            a->SamplePathPosition(nh::NavMesh::AllAreas, CrawlLookAhead, hit);
            // Equality, not a bit test: the sampled ground must be the crawl area alone.
            isCrawling = hit.mask == crawlNavAreaMask;
        }
        // A desired velocity of 1 with CurrentSpeed 0.4 sends 0.4. While the agent is stopped,
        // moveVelocity keeps its last value.
        move = a->desiredVelocity() * CurrentSpeed;
        moveVelocity = move;
    }
    // The motor runs while standing too, so the ground, the crouch height and the animator stay current.
    if (Motor2d* motor = motor2d.Get()) motor->Move2d(move, isCrawling, false);
}

} // namespace Humanoid::Agent
