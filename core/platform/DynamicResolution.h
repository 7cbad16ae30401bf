#pragma once

#include "engine/object/Component.h"

// The render scale of the screen cameras, floored per axis at the minimums.
class DynamicResolution : public nh::Component {
public:
    float current = 1.0f;
    float returnResolution = 1.0f; // where to go back to after a menu
    float minResolutionWidthScale = 0.5f;
    float minResolutionHeightScale = 0.5f;
    float m_widthScale = 1.0f;
    float m_heightScale = 1.0f;

    void ChangeResolution(float value);
    float CurrentResolution() const { return current; }
};
