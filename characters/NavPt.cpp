/*
 * Announces a search or hide point through static events as it is enabled and disabled, so that
 * listeners can keep lists without the point knowing them.
 */
#include "characters/NavPt.h"

#include "characters/DistancePlayerMine.h"
#include "engine/reflect/TypeRegistry.h"

namespace NavDist {

NH_REGISTER(NavPt, "NavPt")
    .Field("JustSearched", &NavPt::JustSearched)
    .Field("RecentlySearched", &NavPt::RecentlySearched)
    .Op("MarkSearched", &NavPt::MarkSearched);

void NavPt::MarkSearched() {
    JustSearched = true;
    RecentlySearched = true;
}

bool NavPt::isHidePt() const { return CompareTag("HidePt"); }

// Fetched once here; the reference stays empty on an object without that component.
void NavPt::Awake() { DistancePlayer = GetComponent<DistancePlayerMine>(); }

void NavPt::OnEnable() { RegisterEvent.Raise(this); }

void NavPt::OnDisable() { UnregisterEvent.Raise(this); }

} // namespace NavDist
