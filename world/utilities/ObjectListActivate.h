#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

// At wake, before the first frame: every listed object active when `ActivateToggle` is set, else
// inactive. Entries that are gone are passed over.
class ObjectListActivate : public nh::Component {
public:
    bool ActivateToggle = false;
    std::vector<nh::Ref<nh::GameObject>> gameObjects;

protected:
    void Awake() override;
};
