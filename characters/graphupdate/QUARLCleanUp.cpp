/*
 * Calls CleanUp on the listed graph owners that still exist when this component is destroyed.
 */
#include "characters/graphupdate/QUARLCleanUp.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(QUARLCleanUp, "QUARLCleanUp").Field("disabledFSM", &QUARLCleanUp::disabledFSM);

void QUARLCleanUp::OnDestroy() {
    for (const nh::Ref<nh::GraphOwner>& owner : disabledFSM)
        if (nh::GraphOwner* live = owner.Get()) live->CleanUp();
}
