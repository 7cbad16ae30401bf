#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

// At scene start, switches on `numberToActivate` objects of `activateThese` picked at random and the
// rest off (a number past the list's length switches on the whole list). Drawn again on every start,
// loaded games included. The draw follows the run's seed, so two runs with one seed pick the same.
class RandomActivate : public nh::Component {
public:
    std::vector<nh::Ref<nh::GameObject>> activateThese;
    int numberToActivate = 3;

protected:
    void Start() override;
};
