#include "world/prototypes/PrototypeLayout.h"

#include "core/toolkit/Delay.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/RectTransform.h"

namespace Prototypes {

void PlaceAt(nh::Transform& mover, const nh::Transform& target) {
    auto* moverRect = mover.gameObject().GetComponent<nh::RectTransform>();
    const auto* targetRect = target.gameObject().GetComponent<nh::RectTransform>();
    if (moverRect && targetRect && mover.parent() == target.parent()) {
        // Takes in any move not yet laid out (a tween's last step) first, so it is not added on top.
        moverRect->ApplyLayout();
        moverRect->anchorMin = targetRect->anchorMin;
        moverRect->anchorMax = targetRect->anchorMax;
        moverRect->anchoredPosition = targetRect->anchoredPosition;
        moverRect->ApplyLayout();
        return;
    }
    mover.SetPosition(target.position());
}

Delay& DelayOf(Delay* own) { return own ? *own : *Delay::i; }

} // namespace Prototypes
