/*
 * Uses up a first-aid kit. Use checks the health meter and either refuses or hands over to Heal,
 * which raises the health and hand-clearing messages at once and leaves the visible part to a
 * tween sequence: the kit moves out of view, the overlay flashes and fades, and the kit is
 * destroyed. Awake comes first, since it looks up the overlay image and the health that those two
 * read.
 */
#include "interactables/FirstAidInteractable.h"

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"
#include "interactables/RestoringItem.h"
#include "player/fpsHealth.h"

namespace OrsolinClone {

NH_REGISTER(FirstAidInteractable, "FirstAidInteractable")
    .Base<ItemInteractable>()
    .Field("canvas", &FirstAidInteractable::canvas)
    .Field("healingAudio", &FirstAidInteractable::healingAudio)
    .Field("healUi", &FirstAidInteractable::healUi)
    .Field("health", &FirstAidInteractable::health);

namespace {
constexpr float FullHealth = 100.0f;
constexpr float FlashAlpha = 0.9f;
constexpr float FlashFadeSeconds = 1.0f;
} // namespace

void FirstAidInteractable::Awake() {
    ItemInteractable::Awake();
    if (nh::GameObject* overlay = canvas.Get()) healUi = overlay->GetComponentInChildren<nh::Image>(true);
    if (nh::GameObject* player = nh::GameObject::Find("Player")) health = player->GetComponent<fpsHealth>();
}

void FirstAidInteractable::Use() {
    const fpsHealth* meter = health.Get();
    if (meter && meter->HealthMeter() >= FullHealth) {
        RestoringItem::Refuse(
            *this, [] { return Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(PromptGUID); });
        return;
    }
    Heal();
}

void FirstAidInteractable::Heal() {
    // The qualified call runs the base class's use step; a plain Use() would come back to the
    // override above and recurse.
    ItemInteractable::Use();
    if (nh::AudioSource* sound = healingAudio.Get()) sound->Play();
    RestoringItem::Rumble(0.3f, 0.2f);
    Message::SetHealthPlayer.Raise(FullHealth);
    Message::ClearHoldingItemPlayerEvent.Raise();

    // The sequence runs on after this call returns, so its callbacks hold a Ref and do nothing if
    // the kit has gone by then.
    nh::Ref<FirstAidInteractable> self(this);
    nh::Sequence heal = nh::Sequence::Create();
    heal.Append(nh::TweenMove(transform(), RestoringItem::BelowCamera(transform()), RestoringItem::UseMoveSeconds));
    heal.AppendCallback([self] {
        FirstAidInteractable* kit = self.Get();
        if (!kit) return;
        if (nh::Image* flash = kit->healUi.Get()) flash->SetAlpha(FlashAlpha);
        if (nh::GameObject* overlay = kit->canvas.Get()) overlay->SetActive(true);
    });
    // The image is tested while the sequence is being built. Without one no fade is added, and the
    // closing callback follows the flash callback with no second in between.
    if (nh::Image* flash = healUi.Get()) heal.Append(nh::TweenFade(*flash, 0, FlashFadeSeconds));
    heal.AppendCallback([self] {
        FirstAidInteractable* kit = self.Get();
        if (!kit) return;
        if (nh::GameObject* overlay = kit->canvas.Get()) overlay->SetActive(false);
        kit->world().Destroy(kit->gameObject());
    });
}

} // namespace OrsolinClone
