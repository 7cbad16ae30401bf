#pragma once

#include <memory>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Image;
class Text;
struct Sprite;
} // namespace nh

namespace OrsolinClone {

// A sprite flip-book on a UI image, counted in frames rather than seconds: each sprite shows for
// spritePerFrame frames (0 and 1 both mean one frame).
class ImageAnimation : public nh::Component {
public:
    std::vector<std::shared_ptr<nh::Sprite>> sprites;
    int spritePerFrame = 1;
    bool loop = true;
    bool destroyOnEnd = false;
    int index = 0;
    nh::Ref<nh::Image> image;

protected:
    void Awake() override;
    void Update() override;

private:
    int frame_ = 0;
    bool ended_ = false;
};

// The health display: a status word and an EKG trace whose colour and speed follow the health band.
// Scene data binds the health's onHealthChangeEvent to UpdateHealth.
class HealthEkgMeter : public nh::Component {
public:
    nh::Ref<nh::Text> statusText;
    nh::Ref<nh::Image> ekgImage;
    nh::Ref<ImageAnimation> ekgAnimation;
    float health = 100.0f;

    void UpdateHealth(float newHealth);
    void UpdateTranslation();
    void HealthStatusUpdate();

protected:
    void Start() override;
    void OnDestroy() override;
};

} // namespace OrsolinClone
