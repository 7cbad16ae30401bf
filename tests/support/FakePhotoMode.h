#pragma once

#include <vector>

#include "core/modes/PhotoModeControl.h"
#include "engine/object/Component.h"
#include "engine/object/Providers.h"

namespace nh::test {

// Photo mode as the game flow provides it, with its switches set by the test and its calls recorded.
class FakePhotoMode : public Component, public PhotoModeControl {
public:
    bool isUnlocked = false;
    bool photoModeActive = false;
    std::vector<bool> calls;       // SetPhotoMode
    std::vector<int> unlockChecks; // CheckIfUnlocked

    bool PhotoModeUnlocked() const override { return isUnlocked; }
    bool PhotoModeActive() const override { return photoModeActive; }
    void SetPhotoMode(bool on) override { calls.push_back(on); }
    void CheckIfUnlocked(int piecesFound) override { unlockChecks.push_back(piecesFound); }

protected:
    void OnEnable() override { Providers::Of(world()).Provide<PhotoModeControl>(*this); }
    void OnDisable() override { Providers::Of(world()).Withdraw<PhotoModeControl>(*this); }
};

} // namespace nh::test
