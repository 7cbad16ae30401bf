#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A world with a 800 x 600 screen and helpers that build canvases and rectangles in pixels.
class UiFixture : public WorldFixture {
protected:
    UiFixture() { UiSystem::Of(World::Current()).SetScreenSize({800, 600}); }

    Canvas& MakeCanvas(int sortingOrder = 0, std::string name = "Canvas") {
        GameObject& go = Make(std::move(name));
        Canvas& canvas = go.AddComponent<Canvas>();
        canvas.sortingOrder = sortingOrder;
        go.AddComponent<GraphicRaycaster>();
        return canvas;
    }

    // A rectangle with its lower-left corner at `position` (pixels from the parent's lower-left
    // corner) and the given size.
    RectTransform& MakeRect(Component& parent, Vector2 position, Vector2 size, std::string name = "Rect") {
        GameObject& go = Make(std::move(name), &parent.transform());
        RectTransform& rt = go.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return rt;
    }

    template <class T>
    T& MakeGraphic(Component& parent, Vector2 position, Vector2 size, std::string name = "Graphic") {
        RectTransform& rt = MakeRect(parent, position, size, std::move(name));
        return rt.gameObject().AddComponent<T>();
    }

    static void ExpectRect(const UiRect& r, float x, float y, float w, float h) {
        EXPECT_NEAR(r.x, x, 1e-3f);
        EXPECT_NEAR(r.y, y, 1e-3f);
        EXPECT_NEAR(r.width, w, 1e-3f);
        EXPECT_NEAR(r.height, h, 1e-3f);
    }
};

} // namespace nh::test
