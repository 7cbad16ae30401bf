#pragma once

#include <vector>

#include "core/util/MinMaxPair.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"

class RatLeech;

// Every few minutes (a random time within `randomDelay`, in minutes), for LeechSeconds, every rat of
// the scene turns into a leech, then back.
//
// Rules callers rely on:
// - The rats are those active and enabled at start; rats that appear or wake later are left alone.
// - The loop is a scheduler routine tagged "RatLeechSwap" that ends with this object or the scene.
class RatLeechSwap : public nh::Component {
public:
    static constexpr float LeechSeconds = 5.0f;
    static constexpr const char* RoutineTag = "RatLeechSwap";

    std::vector<nh::Ref<RatLeech>> rats;
    MinMaxPair randomDelay{1, 3}; // minutes

    nh::Routine timer();

protected:
    void Start() override;

private:
    void ShowLeeches(bool leech);
    nh::RoutineHandle handle;
};
