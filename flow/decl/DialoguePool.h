#pragma once

#include "engine/reflect/ResourceKind.h"

// A captive's dialogue pool (flow/dialogue/DialogueData.h), named here so that a captive's authored data
// can list its pools as resources: data names each by its file, dialogue/<name>.pool.json.
class DialoguePool;

namespace nh {
NH_RESOURCE_KIND(::DialoguePool, "dialogue pool");
}
