#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class GameObject;
}

// One creature with two looks: a rat, and the leech the house's swap shows in its place for a moment.
class RatLeech : public nh::Component {
public:
    nh::Ref<nh::GameObject> RatModel;
    nh::Ref<nh::GameObject> LeechModel;

    // Shows one look and hides the other; a missing model is skipped.
    void ShowLeech(bool leech);
};
