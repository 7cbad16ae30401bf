#include "characters/graphupdate/UpdateWhenNearby.h"

#include "engine/object/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(UpdateWhenNearby, "UpdateWhenNearby");
NH_REGISTER(QUARLCleanUp, "QUARLCleanUp").Field("disabledFSM", &QUARLCleanUp::disabledFSM);

void UpdateWhenNearby::Awake() {
    fsm = GetComponent<nh::GraphOwner>();
    if (nh::GraphOwner* owner = fsm.Get()) {
        owner->SetUpdateMode(nh::UpdateMode::Manual);
        owner->RestartGraph();
    }
}

void UpdateWhenNearby::OnTriggerStay2D(nh::Collider2D& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (nh::GraphOwner* owner = fsm.Get()) owner->Tick();
}

void QUARLCleanUp::OnDestroy() {
    for (const nh::Ref<nh::GraphOwner>& owner : disabledFSM)
        if (nh::GraphOwner* live = owner.Get()) live->CleanUp();
}
