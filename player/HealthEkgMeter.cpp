/*
 * Shows health as a coloured status word and an animated trace. UpdateHealth stores the value and
 * HealthStatusUpdate derives word, colour and frame count from it, handing the frame count to the
 * ImageAnimation that flips the sprites. A language change reruns the same derivation on the
 * stored health.
 */
#include "player/HealthEkgMeter.h"

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/base/Color.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace OrsolinClone {

NH_REGISTER(ImageAnimation, "ImageAnimation")
    .Field("sprites", &ImageAnimation::sprites)
    .Field("spritePerFrame", &ImageAnimation::spritePerFrame)
    .Field("loop", &ImageAnimation::loop)
    .Field("destroyOnEnd", &ImageAnimation::destroyOnEnd)
    .Field("image", &ImageAnimation::image);

NH_REGISTER(HealthEkgMeter, "HealthEkgMeter")
    .Field("statusText", &HealthEkgMeter::statusText)
    .Field("ekgImage", &HealthEkgMeter::ekgImage)
    .Field("ekgAnimation", &HealthEkgMeter::ekgAnimation)
    .Field("health", &HealthEkgMeter::health)
    .Op("UpdateHealth", &HealthEkgMeter::UpdateHealth)
    .Op("UpdateTranslation", &HealthEkgMeter::UpdateTranslation);

void ImageAnimation::Awake() {
    // An image bound in the scene wins; the one on the same object is the fallback.
    if (!image) image = GetComponent<nh::Image>();
}

void ImageAnimation::Update() {
    if (ended_ || sprites.empty()) return;
    // With spritePerFrame 2, the first update returns and the second advances. The index moves
    // before anything is drawn, so a longer list first draws its second sprite.
    if (++frame_ < spritePerFrame) return;
    frame_ = 0;
    if (++index >= static_cast<int>(sprites.size())) {
        if (loop) {
            index = 0;
        } else {
            // Steps back onto the last sprite, which is still drawn below; ended_ then stops later
            // updates.
            index = static_cast<int>(sprites.size()) - 1;
            ended_ = true;
            if (destroyOnEnd) world().Destroy(gameObject());
        }
    }
    if (nh::Image* target = image.Get()) target->sprite = sprites[static_cast<size_t>(index)];
}

void HealthEkgMeter::Start() { Message::UpdateTranslations.Add(this, &HealthEkgMeter::UpdateTranslation); }

void HealthEkgMeter::OnDestroy() { Message::UpdateTranslations.Remove(this, &HealthEkgMeter::UpdateTranslation); }

void HealthEkgMeter::UpdateHealth(float newHealth) {
    health = newHealth;
    HealthStatusUpdate();
}

void HealthEkgMeter::UpdateTranslation() { HealthStatusUpdate(); }

void HealthEkgMeter::HealthStatusUpdate() {
    struct Band {
        const char* guid;
        nh::Color colour;
        int spritePerFrame;
    };
    static const Band fine{"ca721bc6-8148-40a8-b47b-67b3c154277a", {0, 1, 0, 1}, 2};
    static const Band caution{"aa9e4976-7ed0-4a2f-bbad-375590c90ca5", {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}, 1};
    static const Band danger{"e3a30941-01d0-4ea9-b2f2-39fcae881f56", {1, 0, 0, 1}, 0};
    // Both bounds are exclusive: 80.5 is fine, exactly 80 is caution and exactly 40 is danger.
    const Band& band = health > 80 ? fine : health > 40 ? caution : danger;
    if (nh::Text* text = statusText.Get())
        text->SetText(Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(band.guid));
    if (nh::Image* image = ekgImage.Get()) image->color = band.colour;
    if (ImageAnimation* animation = ekgAnimation.Get()) animation->spritePerFrame = band.spritePerFrame;
}

} // namespace OrsolinClone
