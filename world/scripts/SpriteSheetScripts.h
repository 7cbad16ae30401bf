#pragma once

#include <memory>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/render/VisibilityListener.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Material;
class RawImage;
class Renderer;
class Transform;
} // namespace nh

// Steps a material's main texture through the cells of a `columns` x `rows` sprite sheet (rows from
// the top), `framesPerSecond` cells a second, starting with the cell after `index`. In performance mode
// (unless `ignorePerformanceMode`) it animates only while its renderer is seen, and holds its cell while
// `player` is farther than 3 m.
class AnimateTiledTextureSpecific : public nh::Component, public nh::VisibilityListener {
public:
    int columns = 2;
    int rows = 2;
    float framesPerSecond = 10.0f;
    std::shared_ptr<nh::Material> Material;
    int index = 0;                  // the cell shown; kept across restarts
    nh::Ref<nh::Renderer> renderer; // kept for scene data
    nh::Ref<nh::Transform> player;  // may be empty
    bool ignorePerformanceMode = false;
    nh::RoutineHandle frameRoutine;

    void Stop();
    // Sets the main texture's scale to one cell.
    void ResetSize();

    void OnBecameVisible() override;
    void OnBecameInvisible() override;

protected:
    void Start() override;

private:
    bool gated() const;
    void Restart();
};

// Steps a raw UI image through the cells of a sprite sheet (rows from the bottom), through the image's
// uv rectangle.
class GifAnimationUi : public nh::Component {
public:
    int columns = 2;
    int rows = 2;
    float framesPerSecond = 10.0f;
    int index = 0;
    nh::Ref<nh::RawImage> renderer; // its own raw image, found at start
    nh::RoutineHandle frameRoutine;

protected:
    void Start() override;
};
