/*
 * Small HUD widgets: a screen fade, letterbox bars, a timed notice, a stamina bar and a bouncing
 * element. All but the last subscribe to Message events in OnEnable and unsubscribe in OnDisable,
 * and show or hide an object in answer. Where hiding waits for a tween or a timer, the delayed
 * code holds an nh::Ref and looks the widget up again, as it may be gone by then. A new request
 * first kills the tween or routine of the one before, so that an old hide cannot undo it.
 */
#include "flow/hud/HudWidgets.h"

#include <algorithm>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextUtil.h"
#include "engine/ui/UiTweens.h"

namespace Global::Ui {

namespace {
// Inactive canvases are searched too, since the widgets switch off this very object. Without a
// canvas the result is null, which Show ignores.
nh::GameObject* FirstCanvasObject(const nh::Component& owner) {
    nh::Canvas* canvas = owner.GetComponentInChildren<nh::Canvas>(true);
    return canvas ? &canvas->gameObject() : nullptr;
}

void Show(nh::Ref<nh::GameObject>& object, bool shown) {
    if (nh::GameObject* o = object.Get()) o->SetActive(shown);
}
} // namespace

// ---- FadeUi

void FadeUi::Awake() {
    if (!canvas) canvas = FirstCanvasObject(*this);
    if (!image) image = GetComponentInChildren<nh::Image>(true);
}

void FadeUi::OnEnable() { Message::Ui::FadeEvent.Add(this, &FadeUi::Fade); }
void FadeUi::OnDisable() { Message::Ui::FadeEvent.Remove(this, &FadeUi::Fade); }

void FadeUi::Fade(bool toggle, float time) {
    nh::Image* overlay = image.Get();
    if (!overlay) return;
    // Each fade starts from its own end, not from the current alpha: true goes from clear to
    // black, false from black to clear.
    overlay->color = nh::Color{0, 0, 0, toggle ? 0.0f : 1.0f};
    const float target = toggle ? 1.0f : 0.0f;
    Show(canvas, true);
    // An earlier fade still running would go on changing the same image, and a fade to clear would
    // hide the canvas when it ended.
    nh::Tweens::KillTarget(*overlay);
    if (time != 0) {
        nh::Ref<FadeUi> self(this);
        nh::TweenFade(*overlay, target, time).SetUpdate(true).OnComplete([self, toggle] {
            // Only a fade to clear hides the canvas; after a fade to black it stays on and keeps
            // the screen covered until the next call.
            if (FadeUi* fade = self.Get(); fade && !toggle) Show(fade->canvas, false);
        });
        return;
    }
    // A time of zero jumps straight to the end state, with the same rule for hiding the canvas.
    overlay->color.a = target;
    if (!toggle) Show(canvas, false);
}

// ---- Letterbox

void Letterbox::OnEnable() { Message::Ui::WidescreenToggleEvent.Add(this, &Letterbox::SetToggle); }
void Letterbox::OnDisable() { Message::Ui::WidescreenToggleEvent.Remove(this, &Letterbox::SetToggle); }

void Letterbox::Start() {
    canvas = FirstCanvasObject(*this);
    const nh::CanvasScaler* scaler = GetComponentInChildren<nh::CanvasScaler>(true);
    const float reference = scaler ? scaler->referenceResolution.y : 0.0f;
    // With a reference height of 1080 and a coverage of 10, the bars rest at 108 and 972 when on,
    // and at -5 and 1085 when off, just past the edges.
    bottomOnY = reference / 100 * barCoveragePercentage;
    topOnY = reference - bottomOnY;
    bottomOffY = -5;
    topOffY = reference + 5;
    SetToggle(false);
}

void Letterbox::SetToggle(bool on) {
    topTween_.Kill();
    // The bottom tween may carry the hide from an earlier switch-off; left running, it would hide
    // the canvas while the bars move in.
    bottomTween_.Kill();
    if (on) Show(canvas, true);
    if (nh::RectTransform* top = topBar.Get())
        topTween_ = nh::TweenLocalMoveY(top->transform(), on ? topOnY : topOffY, speed);
    if (nh::RectTransform* bottom = bottomBar.Get()) {
        bottomTween_ = nh::TweenLocalMoveY(bottom->transform(), on ? bottomOnY : bottomOffY, speed);
        // One bar can carry the hide for both, as they get the same speed and travel equally far:
        // 113 units each with the numbers in Start.
        if (!on) {
            nh::Ref<Letterbox> self(this);
            bottomTween_.OnComplete([self] {
                if (Letterbox* bars = self.Get()) Show(bars->canvas, false);
            });
        }
    } else if (!on) {
        // With no bottom bar there is no tween to wait for, so the canvas is hidden at once.
        Show(canvas, false);
    }
    toggle_ = on;
}

// ---- InfoDisplay

void InfoDisplay::OnEnable() { Message::DisplayTextInfo.Add(this, &InfoDisplay::DisplayText); }
void InfoDisplay::OnDisable() { Message::DisplayTextInfo.Remove(this, &InfoDisplay::DisplayText); }
// OnDisable leaves a running notice alone, so its display is still hidden on time; destruction or
// a newer notice kills the routine.
void InfoDisplay::OnDestroy() { nh::Scheduler::Kill(routine_); }

namespace {
nh::Routine ShowNotice(nh::Ref<InfoDisplay> owner, std::string notice, float duration) {
    if (InfoDisplay* info = owner.Get()) {
        if (nh::Text* label = info->text.Get()) label->text = std::move(notice);
        Show(info->display, true);
    }
    co_await nh::WaitSeconds(duration);
    // The owner is looked up afresh, as the pointer from before the wait may no longer be valid.
    if (InfoDisplay* info = owner.Get()) Show(info->display, false);
    co_await nh::NextFrame();
}
} // namespace

void InfoDisplay::DisplayText(std::string notice, float duration) {
    // Without this the older timer would hide the newer text: a 3 second notice followed by
    // another after 2 seconds would cut the second off after 1.
    nh::Scheduler::Kill(routine_);
    std::erase(notice, '\n');
    routine_ =
        nh::Scheduler::Run(ShowNotice(nh::Ref<InfoDisplay>(this), nh::ToUpperText(notice), duration), "InfoDisplay");
}

// ---- StaminaBar

void StaminaBar::OnEnable() {
    Message::Ui::StaminiaMeterUpdateEvent.Add(this, &StaminaBar::RefreshMeter);
    Message::Ui::StaminiaMeterToggleEvent.Add(this, &StaminaBar::ToggleMeter);
    // The canvas may not be set yet if this runs before Start; Show ignores that, and Start hides
    // the canvas itself.
    if (!isToggled) Show(canvas, false);
}

void StaminaBar::OnDisable() {
    Message::Ui::StaminiaMeterUpdateEvent.Remove(this, &StaminaBar::RefreshMeter);
    Message::Ui::StaminiaMeterToggleEvent.Remove(this, &StaminaBar::ToggleMeter);
}

void StaminaBar::Start() {
    slider = GetComponentInChildren<nh::Slider>(true);
    canvas = FirstCanvasObject(*this);
    Show(canvas, false);
}

void StaminaBar::RefreshMeter(float stamina) {
    nh::Slider* bar = slider.Get();
    // The slider is updated even while the meter is toggled off, so it holds the latest stamina
    // when the meter is toggled on.
    if (bar) bar->SetValue(stamina);
    if (!isToggled) {
        Show(canvas, false);
        return;
    }
    const float value = bar ? bar->value : stamina;
    // The bar is visible only while stamina is below full: 0.6 shows it, 1 hides it.
    Show(canvas, value < 1);
}

// ---- BounceUiElement

void BounceUiElement::Start() {
    // The range is an offset, not a position: (0, 10) moves the element 10 units up from where it
    // stands.
    bounce_ = nh::TweenLocalMove(transform(), nh::Vector3{bounceRange.x, bounceRange.y, 0}, duration)
                  .SetRelative()
                  .SetLoops(-1, nh::LoopType::Restart);
}

// The tween loops and moves this transform, so it must be ended before the transform goes away.
void BounceUiElement::OnDestroy() { bounce_.Kill(); }

NH_REGISTER(FadeUi, "FadeUi").Field("canvas", &FadeUi::canvas).Field("image", &FadeUi::image);

NH_REGISTER(Letterbox, "Letterbox")
    .Field("barCoveragePercentage", &Letterbox::barCoveragePercentage)
    .Field("speed", &Letterbox::speed)
    .Field("topBar", &Letterbox::topBar)
    .Field("bottomBar", &Letterbox::bottomBar)
    .Field("canvas", &Letterbox::canvas)
    .Op("SetToggle", &Letterbox::SetToggle);

NH_REGISTER(InfoDisplay, "InfoDisplay").Field("display", &InfoDisplay::display).Field("text", &InfoDisplay::text);

NH_REGISTER(StaminaBar, "StaminaBar")
    .Field("slider", &StaminaBar::slider)
    .Field("canvas", &StaminaBar::canvas)
    .Field("isToggled", &StaminaBar::isToggled)
    .Op("ToggleMeter", &StaminaBar::ToggleMeter)
    .Op("RefreshMeter", &StaminaBar::RefreshMeter);

NH_REGISTER(BounceUiElement, "BounceUiElement")
    .Field("bounceRange", &BounceUiElement::bounceRange)
    .Field("duration", &BounceUiElement::duration);

NH_REGISTER(AudioSliderExamples, "AudioSliderExamples")
    .Field("audio", &AudioSliderExamples::audio)
    .Op("AdjustSlider", &AudioSliderExamples::AdjustSlider)
    .Op("TurnOffExample", &AudioSliderExamples::TurnOffExample);

} // namespace Global::Ui
