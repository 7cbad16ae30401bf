#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

// A hook where the killer hangs a captive (parented under victimHookPt) and holds the parts it cuts
// off (under victimDismemberPt).
class VictimHook : public nh::Component {
public:
    nh::Ref<nh::GameObject> victim;
    nh::Ref<nh::Transform> victimHookPt;
    nh::Ref<nh::Transform> victimDismemberPt;
    nh::Ref<nh::Transform> model;
    nh::Ref<nh::Transform> defaultParent;
    // The hook's local position under defaultParent.
    nh::Vector3 defaultPosition;

    // Puts the hook back under its default parent and destroys what hangs on it (the first child of
    // each point).
    void ResetHook();
    void SetVictim(nh::GameObject* hanging) { victim = hanging; }
    // Whatever hangs from victimHookPt counts, even when victim was never set; failing that, the first
    // captive among the hook's children.
    bool isOccupied();
    void RemoveVictim() { victim = {}; }
};
