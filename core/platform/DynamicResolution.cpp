#include "core/platform/DynamicResolution.h"

#include <algorithm>

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"

NH_REGISTER(DynamicResolution, "DynamicResolution")
    .Field("current", &DynamicResolution::current)
    .Field("returnResolution", &DynamicResolution::returnResolution)
    .Field("minResolutionWidthScale", &DynamicResolution::minResolutionWidthScale)
    .Field("minResolutionHeightScale", &DynamicResolution::minResolutionHeightScale)
    .Op("ChangeResolution", &DynamicResolution::ChangeResolution);

void DynamicResolution::ChangeResolution(float value) {
    current = value;
    m_widthScale = std::max(value, minResolutionWidthScale);
    m_heightScale = std::max(value, minResolutionHeightScale);
    // The renderer scales both axes alike: the larger scale keeps each axis at or above its floor.
    nh::RenderSystem::Of(world()).SetRenderScale(std::max(m_widthScale, m_heightScale));
}
