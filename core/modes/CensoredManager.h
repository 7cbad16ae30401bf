#pragma once

#include "engine/object/Component.h"

// Each scene says whether its gore is censored; the switch then holds for the whole run until the
// next scene's manager is created.
class CensoredManager : public nh::Component {
public:
    static inline bool globalIsCensored = false;

    bool isCensored = false;

protected:
    void Awake() override;
};
