#pragma once

#include <memory>
#include <string>

#include "engine/graph/Graph.h"
#include "engine/reflect/ResourceKind.h"

namespace nh {

// A graph file that scene data names as a resource ("graph": "PatrolAndChase.json"): checked once
// when first named; graphs keep run state, so every user makes its own instance from it.
class GraphAsset {
public:
    std::string name; // relative to the graphs folder
    std::unique_ptr<Graph> Instantiate() const;
};

NH_RESOURCE_KIND(GraphAsset, "graph");

} // namespace nh
