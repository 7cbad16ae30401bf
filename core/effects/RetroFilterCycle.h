#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class CameraFilter;
} // namespace nh

// The retro screen filter key (Message::Config::CrtToggleEvent, F6): each press switches the
// picture to the next of `filters`, one at a time, and after the last back to none.
class RetroFilterCycle : public nh::Component {
public:
    std::vector<nh::Ref<nh::CameraFilter>> filters;
    // Index into `filters` of the one switched on; -1 for none (at start: the first one enabled).
    int current = -1;

    void Next();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show();
};
