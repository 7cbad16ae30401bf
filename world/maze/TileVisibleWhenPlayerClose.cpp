/*
 * Reset drives the tile: it fetches the avatar and the sprite, hides the sprite and starts a
 * routine that compares positions each frame until it can show the sprite again. The avatar
 * arrives through a callback, which stores its transform in player for the routine to read.
 */
#include "world/maze/TileVisibleWhenPlayerClose.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "world/maze/MessageZuv.h"
#include "world/maze/Mirel.h"

NH_REGISTER(TileVisibleWhenPlayerClose, "TileVisibleWhenPlayerClose")
    .Field("distance", &TileVisibleWhenPlayerClose::distance)
    .Op("Reset", &TileVisibleWhenPlayerClose::Reset);

namespace {

// Ends once the tile shows, or once the tile or the avatar is gone.
nh::Routine WatchForAvatar(nh::Ref<TileVisibleWhenPlayerClose> self) {
    // The references are resolved anew on each pass, because the tile, its sprite or the avatar
    // may be destroyed between frames.
    while (true) {
        TileVisibleWhenPlayerClose* tile = self.Get();
        if (!tile) co_return;
        nh::Transform* avatar = tile->player.Get();
        nh::SpriteRenderer* sprite = tile->renderer.Get();
        if (!avatar || !sprite) co_return;
        if (TileVisibleWhenPlayerClose::Close(tile->transform().position(), avatar->position(), tile->distance)) {
            sprite->SetEnabled(true);
            co_return;
        }
        co_await nh::NextFrame();
    }
}

} // namespace

bool TileVisibleWhenPlayerClose::Close(nh::Vector3 tile, nh::Vector3 avatar, float distance) {
    const float dx = tile.x - avatar.x, dy = tile.y - avatar.y;
    // Squares are compared to avoid a root. At distance 2 an offset of (1, 1) gives 2 < 4 and
    // counts as close; (2, 0) gives 4 and does not.
    return dx * dx + dy * dy < distance * distance;
}

void TileVisibleWhenPlayerClose::FindReferences() {
    // An unanswered request leaves player empty, so the next Reset asks again. The sprite lookup
    // below runs once, even if it finds nothing.
    if (!player && MessageZuv::RequestPlayerReferenceEvent.HasHandlers())
        MessageZuv::RequestPlayerReferenceEvent.Raise(
            [self = nh::Ref<TileVisibleWhenPlayerClose>(this)](Mirel& avatar) {
                if (TileVisibleWhenPlayerClose* tile = self.Get()) tile->player = &avatar.transform();
            });
    if (!looked_) {
        looked_ = true;
        renderer = gameObject().GetComponent<nh::SpriteRenderer>();
    }
}

void TileVisibleWhenPlayerClose::Reset() {
    FindReferences();
    if (nh::SpriteRenderer* sprite = renderer.Get()) sprite->SetEnabled(false);
    nh::Scheduler::Run(WatchForAvatar(this), "TileVisibleWhenClose");
}

bool TileVisibleWhenPlayerClose::shown() const {
    nh::SpriteRenderer* sprite = renderer.Get();
    return sprite && sprite->enabled();
}
