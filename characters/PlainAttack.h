#pragma once

#include "engine/graph/Task.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace GraphTasks {

// The killer's blow until its weapon strikes on its own: when the target stands within `reach` of the
// agent, the shared damage event hits the target's transform with `damage` (a normal hit), as a blade
// would. Ends at once; a target out of reach is missed.
class PlainAttack : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<float> damage{20};
    nh::Param<float> reach{2};

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
