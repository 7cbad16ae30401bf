#pragma once

#include "engine/base/Vector2.h"
#include "engine/tween/Tween.h"

namespace nh {

class RectTransform;
class Graphic;
class CanvasGroup;
class Slider;

// Tween shortcuts for UI targets; a destroyed target ends its tween.
Tween TweenAnchorPos(RectTransform& rect, Vector2 end, float duration);
Tween TweenFade(Graphic& graphic, float alpha, float duration);
Tween TweenFade(CanvasGroup& group, float alpha, float duration);
Tween TweenValue(Slider& slider, float end, float duration);

} // namespace nh
