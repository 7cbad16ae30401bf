#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class RectTransform;
}

// Moves its user-interface rectangle to the console layout's place (x and y of consolePosition)
// whenever it is enabled with the console flag on.
class ConsoleUIPosition : public nh::Component {
public:
    nh::Vector3 consolePosition;
    nh::Ref<nh::RectTransform> rect; // its own, found on first use

protected:
    void OnEnable() override;
};
