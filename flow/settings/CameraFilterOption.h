#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class CameraFilter;
}

// One entry of the settings' CRT or video filter options: while its object is active its screen
// filters are on, and off again when the settings activate another option.
class CameraFilterOption : public nh::Component {
public:
    std::vector<nh::Ref<nh::CameraFilter>> filters;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
