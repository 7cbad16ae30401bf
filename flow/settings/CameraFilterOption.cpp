/*
 * Switches a list of screen filters on when the component is enabled and off when it is disabled,
 * skipping entries whose filter is gone.
 */
#include "flow/settings/CameraFilterOption.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/CameraFilter.h"

void CameraFilterOption::OnEnable() {
    for (const auto& filter : filters)
        if (nh::CameraFilter* f = filter.Get()) f->SetEnabled(true);
}

void CameraFilterOption::OnDisable() {
    for (const auto& filter : filters)
        if (nh::CameraFilter* f = filter.Get()) f->SetEnabled(false);
}

NH_REGISTER(CameraFilterOption, "CameraFilterOption").Field("filters", &CameraFilterOption::filters);
