#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/object/World.h"

namespace nh::test {

// A fresh world per test: seeded random, a log capture, and frames stepped with a chosen delta.
// Real time advances with each step, so real-time waits are as deterministic as scaled ones.
class WorldFixture : public ::testing::Test {
protected:
    WorldFixture() : world_(std::make_unique<World>()) { Random::InitState(12345); }
    ~WorldFixture() override {
        world_.reset();
        Log::SetEnabled(true);
    }

    World& world() { return *world_; }
    // A second run in the same test: the old world goes first, then a fresh one as at the start.
    void ResetWorld() {
        world_.reset();
        world_ = std::make_unique<World>();
        Random::InitState(12345);
    }

    void Step(float deltaSeconds = 0.035f) { world_->Step(deltaSeconds); }
    void StepFrames(int frames, float deltaSeconds = 0.035f) {
        for (int i = 0; i < frames; ++i) world_->Step(deltaSeconds);
    }
    // Steps until `seconds` of real time have passed.
    void StepSeconds(float seconds, float deltaSeconds = 0.035f) {
        const double until = world_->clocks().realtime + seconds - 1e-6;
        while (world_->clocks().realtime < until) world_->Step(deltaSeconds);
    }

    GameObject& Make(std::string name = "GameObject", Transform* parent = nullptr) {
        return world_->CreateObject(std::move(name), parent);
    }

    LogCapture log;

private:
    std::unique_ptr<World> world_;
};

} // namespace nh::test
