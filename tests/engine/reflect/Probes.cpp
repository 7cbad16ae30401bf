/*
 * Registers the probe types under the names that the JSON and operation tests use. The strings are
 * what callers look up, so changing one breaks them even though the C++ member keeps its name.
 */
#include "tests/engine/reflect/Probes.h"

#include "engine/reflect/TypeRegistry.h"

namespace nh::test {

// Gives the text form of the values; a number without a name here, such as 3, is read and written
// as a number.
NH_REGISTER_ENUM(ProbeMode, {"Idle", ProbeMode::Idle}, {"Hunting", ProbeMode::Hunting});

NH_REGISTER(ProbeWaypoint, "ProbeWaypoint")
    .Field("name", &ProbeWaypoint::name)
    .Field("at", &ProbeWaypoint::at)
    .Field("marks", &ProbeWaypoint::marks);

NH_REGISTER(ProbeBase, "ProbeBase").Field("baseValue", &ProbeBase::baseValue).Op("Reset", &ProbeBase::Reset);

// Base makes baseValue and Reset reachable through FieldProbe, and ExecutionOrderOf is expected to
// give back the -7. The list of calls has no entry, so it is not part of the JSON.
NH_REGISTER(FieldProbe, "FieldProbe")
    .Base<ProbeBase>()
    .Order(-7)
    .Field("flag", &FieldProbe::flag)
    .Field("count", &FieldProbe::count)
    .Field("small", &FieldProbe::small)
    .Field("speed", &FieldProbe::speed)
    .Field("precise", &FieldProbe::precise)
    .Field("label", &FieldProbe::label)
    .Field("mode", &FieldProbe::mode)
    .Field("v2", &FieldProbe::v2)
    .Field("v3", &FieldProbe::v3)
    .Field("v4", &FieldProbe::v4)
    .Field("turn", &FieldProbe::turn)
    .Field("tint", &FieldProbe::tint)
    .Field("other", &FieldProbe::other)
    .Field("hinge", &FieldProbe::hinge)
    .Field("peer", &FieldProbe::peer)
    .Field("counts", &FieldProbe::counts)
    .Field("flags", &FieldProbe::flags)
    .Field("others", &FieldProbe::others)
    .Field("waypoint", &FieldProbe::waypoint)
    .Field("route", &FieldProbe::route)
    .Field("onUsed", &FieldProbe::onUsed)
    .Field("onLevel", &FieldProbe::onLevel)
    .Op("Ping", &FieldProbe::Ping)
    .Op("SetFlag", &FieldProbe::SetFlag)
    .Op("SetCount", &FieldProbe::SetCount)
    .Op("SetSpeed", &FieldProbe::SetSpeed)
    .Op("SetLabel", &FieldProbe::SetLabel)
    .Op("Follow", &FieldProbe::Follow)
    .Op("Watch", &FieldProbe::Watch);

} // namespace nh::test
