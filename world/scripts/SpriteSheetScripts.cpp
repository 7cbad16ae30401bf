/*
 * Steps sprite sheets cell by cell, one script through a material's texture offset, the other
 * through a raw image's uv rectangle. The size of a cell is set apart from the stepping; the
 * routines move only the offset, taking index forward and round. For the material script, gated
 * decides who starts the routine: Start when it is false, OnBecameVisible when it is true. Both
 * routines read the speed afresh on each pass, so edits to it take effect while they run.
 */
#include "world/scripts/SpriteSheetScripts.h"

#include <algorithm>

#include "core/platform/PlatformSceneController.h"
#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteSheet.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Graphic.h"

NH_REGISTER(AnimateTiledTextureSpecific, "AnimateTiledTextureSpecific")
    .Field("columns", &AnimateTiledTextureSpecific::columns)
    .Field("rows", &AnimateTiledTextureSpecific::rows)
    .Field("framesPerSecond", &AnimateTiledTextureSpecific::framesPerSecond)
    .Field("Material", &AnimateTiledTextureSpecific::Material)
    .Field("index", &AnimateTiledTextureSpecific::index)
    .Field("renderer", &AnimateTiledTextureSpecific::renderer)
    .Field("player", &AnimateTiledTextureSpecific::player)
    .Field("ignorePerformanceMode", &AnimateTiledTextureSpecific::ignorePerformanceMode)
    .Op("Stop", &AnimateTiledTextureSpecific::Stop)
    .Op("ResetSize", &AnimateTiledTextureSpecific::ResetSize);

NH_REGISTER(GifAnimationUi, "GifAnimationUi")
    .Field("columns", &GifAnimationUi::columns)
    .Field("rows", &GifAnimationUi::rows)
    .Field("framesPerSecond", &GifAnimationUi::framesPerSecond)
    .Field("index", &GifAnimationUi::index);

namespace {

constexpr float HoldDistance = 3.0f;

// Columns and rows below 1 count as 1, which keeps the modulo in the routines from dividing by
// zero.
int Cells(int columns, int rows) { return std::max(1, columns) * std::max(1, rows); }

// A sheet set to no frames a second holds its cell (rather than waiting forever), looking again each frame.
bool Holds(float framesPerSecond) { return !(framesPerSecond > 0); }

nh::Routine StepTiles(nh::Ref<AnimateTiledTextureSpecific> self) {
    while (self) {
        // An unset player skips the distance test. The mode is read on each pass, so switching it
        // takes effect at the next step.
        const bool far = !self->ignorePerformanceMode && PlatformSceneController::PerformanceMode && self->player &&
                         nh::Vector3::Distance(self->player->position(), self->transform().position()) > HoldDistance;
        if (far || Holds(self->framesPerSecond)) {
            // The frame's wait must come before continue: without it the loop would spin inside
            // one resume and stall the game.
            co_await nh::NextFrame();
            continue;
        }
        // On a 2 x 2 sheet the index runs 1, 2, 3, 0 from a start of 0; at 10 frames a second each
        // cell stays for 0.1 s.
        self->index = (self->index + 1) % Cells(self->columns, self->rows);
        if (self->Material)
            self->Material->SetTextureOffset(nh::SheetCellOffset(self->index, self->columns, self->rows));
        co_await nh::WaitSeconds(1.0f / self->framesPerSecond);
    }
}

nh::Routine StepImageTiles(nh::Ref<GifAnimationUi> self) {
    while (self) {
        if (Holds(self->framesPerSecond)) {
            co_await nh::NextFrame();
            continue;
        }
        self->index = (self->index + 1) % Cells(self->columns, self->rows);
        if (nh::RawImage* image = self->renderer.Get()) {
            const nh::Vector2 offset = nh::SheetCellOffset(self->index, self->columns, self->rows, false);
            image->uvRect.x = offset.x;
            image->uvRect.y = offset.y;
        }
        co_await nh::WaitSeconds(1.0f / self->framesPerSecond);
    }
}

} // namespace

bool AnimateTiledTextureSpecific::gated() const {
    return PlatformSceneController::PerformanceMode && !ignorePerformanceMode;
}

void AnimateTiledTextureSpecific::Start() {
    if (!Material)
        nh::Log::Warning("AnimateTiledTextureSpecific: ", gameObject().name(), ": no \"Material\" to animate");
    // While gated, the routine waits for OnBecameVisible, but the scale is set either way.
    if (!gated()) Restart();
    ResetSize();
}

void AnimateTiledTextureSpecific::Restart() {
    // Killing first keeps one routine per component; two would both advance the shared index and
    // double the speed.
    nh::Scheduler::Kill(frameRoutine);
    frameRoutine = nh::Scheduler::RunLinked(StepTiles(nh::Ref<AnimateTiledTextureSpecific>(this)), *this);
}

void AnimateTiledTextureSpecific::Stop() { nh::Scheduler::Kill(frameRoutine); }

void AnimateTiledTextureSpecific::ResetSize() {
    if (Material)
        Material->SetTextureScale(nh::Vector2{1.0f / float(std::max(1, columns)), 1.0f / float(std::max(1, rows))});
}

void AnimateTiledTextureSpecific::OnBecameVisible() {
    if (!gated()) return;
    Restart();
    ResetSize();
}

void AnimateTiledTextureSpecific::OnBecameInvisible() {
    if (gated()) Stop();
}

void GifAnimationUi::Start() {
    renderer = nh::Ref<nh::RawImage>(GetComponent<nh::RawImage>());
    if (!renderer) {
        nh::Log::Warning("GifAnimationUi: ", gameObject().name(), " has no raw image to animate");
        return;
    }
    frameRoutine = nh::Scheduler::RunLinked(StepImageTiles(nh::Ref<GifAnimationUi>(this)), *this, nh::Segment::Update,
                                            "GifAnimationUI");
    // z and w are the rectangle's width and height: 2 columns and 2 rows give 0.5 by 0.5, one
    // cell.
    renderer->uvRect.z = 1.0f / float(std::max(1, columns));
    renderer->uvRect.w = 1.0f / float(std::max(1, rows));
}
