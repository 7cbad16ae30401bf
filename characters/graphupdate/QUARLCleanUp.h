#pragma once

#include <vector>

#include "engine/graph/GraphOwner.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

// Cleans up the listed graph owners' graphs when it is destroyed (the ones already gone are skipped).
class QUARLCleanUp : public nh::Component {
public:
    std::vector<nh::Ref<nh::GraphOwner>> disabledFSM;

protected:
    void OnDestroy() override;
};
