/*
 * Enables at most one filter of a list and steps to another each time the toggle event is raised.
 * Start and Next only settle `current`; Show then writes it to the whole list. The event handler
 * is held between OnEnable and OnDisable.
 */
#include "core/effects/RetroFilterCycle.h"

#include "core/hub/Message.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/CameraFilter.h"

NH_REGISTER(RetroFilterCycle, "RetroFilterCycle")
    .Field("filters", &RetroFilterCycle::filters)
    .Field("current", &RetroFilterCycle::current)
    .Op("Next", &RetroFilterCycle::Next);

void RetroFilterCycle::OnEnable() { Message::Config::CrtToggleEvent.Add(this, &RetroFilterCycle::Next); }
void RetroFilterCycle::OnDisable() { Message::Config::CrtToggleEvent.Remove(this, &RetroFilterCycle::Next); }
void RetroFilterCycle::Start() {
    // A filter the scene switched on counts as the current one, so the key goes on from there.
    for (int i = 0; current < 0 && i < static_cast<int>(filters.size()); ++i)
        if (nh::CameraFilter* filter = filters[i].Get(); filter && filter->enabled()) current = i;
    // Runs even when no filter was found on, and also switches off any others the scene left
    // enabled.
    Show();
}

void RetroFilterCycle::Next() {
    const int count = static_cast<int>(filters.size());
    // With three filters `current` runs -1, 0, 1, 2, -1; an empty list stays at -1.
    current = current + 1 >= count ? -1 : current + 1;
    Show();
}

void RetroFilterCycle::Show() {
    for (int i = 0; i < static_cast<int>(filters.size()); ++i)
        if (nh::CameraFilter* filter = filters[i].Get()) filter->SetEnabled(i == current);
}
