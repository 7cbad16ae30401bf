#include "characters/FootstepAudio.h"

#include <utility>

#include "characters/Motor2d.h"
#include "core/haptics/VibrationManager.h"
#include "core/toolkit/TickUtil.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace Humanoid {

NH_REGISTER_ENUM_AS(FootstepGroundType, FootstepAudio::GroundType, "FootstepAudio.GroundType",
                    {"Carpet", FootstepAudio::GroundType::Carpet}, {"Cement", FootstepAudio::GroundType::Cement},
                    {"Wood", FootstepAudio::GroundType::Wood}, {"Tile", FootstepAudio::GroundType::Tile},
                    {"Stairs", FootstepAudio::GroundType::Stairs}, {"Grass", FootstepAudio::GroundType::Grass},
                    {"Dirt", FootstepAudio::GroundType::Dirt});

using StepCycleData = FootstepAudio::StepCycleData;
NH_REGISTER(StepCycleData, "FootstepAudio.StepCycleData")
    .Field("Ground", &StepCycleData::Ground)
    .Field("Volume", &StepCycleData::Volume)
    .Field("AlertRadius", &StepCycleData::AlertRadius)
    .Field("CycleAudio", &StepCycleData::CycleAudio);

NH_REGISTER(FootstepAudio, "FootstepAudio")
    .Field("Audio", &FootstepAudio::Audio)
    .Field("StepCyclesData", &FootstepAudio::StepCyclesData)
    .Field("walkRate", &FootstepAudio::walkRate)
    .Field("runRate", &FootstepAudio::runRate)
    .Field("Vibration", &FootstepAudio::Vibration);

float FootstepInterval(float forward, float walkRate, float runRate) {
    return forward < 0.7f ? (1.0f - forward) * walkRate : (1.3f - forward) * runRate;
}

void FootstepAudio::Start() {
    motor_ = GetComponent<Motor2d>();
    static constexpr std::pair<const char*, GroundType> Tags[] = {
        {"GroundCarpet", GroundType::Carpet}, {"GroundCement", GroundType::Cement}, {"GroundGrass", GroundType::Grass},
        {"GroundStairs", GroundType::Stairs}, {"GroundTile", GroundType::Tile},     {"GroundWood", GroundType::Wood}};
    for (const auto& [tag, ground] : Tags)
        for (StepCycleData& record : StepCyclesData)
            if (record.Ground == ground) {
                StepCycles.emplace(tag, &record);
                break;
            }
    const auto cement = StepCycles.find("GroundCement");
    current_ = cement == StepCycles.end() ? nullptr : cement->second;
    nh::Scheduler::Run(TickUtil::Update([this] { Step(); }, *this), "Footsteps");
}

void FootstepAudio::Step() {
    const Motor2d* motor = motor_.Get();
    if (!motor || motor->isCrouching || !motor->isGrounded || motor->ForwardAmount <= 0) return;
    const float forward = motor->ForwardAmount;
    interval_ = FootstepInterval(forward, walkRate, runRate);
    if (const auto found = StepCycles.find(motor->GroundTag); found != StepCycles.end()) current_ = found->second;
    if (timer_ > interval_) {
        if (current_ && !current_->CycleAudio.empty()) {
            current_->nextClip = (current_->nextClip + 1) % int(current_->CycleAudio.size());
            if (const auto& clip = current_->CycleAudio[size_t(current_->nextClip)]) Audio.PlayBypass(clip);
            if (Vibration)
                if (VibrationManager* rumble = VibrationManager::instance.Get())
                    rumble->ActivateGamepadVibration_Source(Audio.AudioSource.Get());
        }
        timer_ = 0;
    }
    timer_ += nh::Time::deltaTime();
}

} // namespace Humanoid
