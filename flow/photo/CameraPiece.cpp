#include "flow/photo/CameraPiece.h"

#include "core/hub/Message.h"
#include "core/modes/PhotoModeControl.h"
#include "core/save/SaveFile.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "flow/photo/PhotoModeManager.h"

NH_REGISTER(CameraPiece, "CameraPiece").Base<OrsolinClone::PickupSpecialItemSendEvent>();

void CameraPiece::Start() {
    if (SaveFile::GetAchievementFile().Load(FoundKey(), false)) gameObject().SetActive(false);
}

// The piece keeps its collider while it flies to the hand, so a second press can reach it: it counts
// only while its flag is still clear, or two presses on one piece would count as two pieces.
void CameraPiece::Interact() {
    if (taken_) return;
    taken_ = true;
    Message::PickupCollectEvent.Raise(&transform());
    OnPickupEvent.Invoke();
    nh::KeyValueFile& progress = SaveFile::GetAchievementFile();
    int found = progress.Load(PhotoModeManager::PiecesFoundKey, 0);
    if (!progress.Load(FoundKey(), false)) {
        progress.Save(FoundKey(), true);
        progress.Save(PhotoModeManager::PiecesFoundKey, ++found);
        SaveFile::SyncAchievement();
    }
    if (PhotoModeControl* photo = PhotoModeControl::Of(world())) photo->CheckIfUnlocked(found);
}
