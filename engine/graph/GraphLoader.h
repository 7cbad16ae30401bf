#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/DataReader.h"
#include "engine/graph/Graph.h"

namespace nh {

// One problem of a graph file: the data reader's error, whose object is the node (state name, or the
// tree node's name or path): "file: node \"Patrol\": key \"actions[0].task\": unknown task 'Foo'".
using GraphError = DataError;

struct GraphLoadResult {
    std::unique_ptr<Graph> graph; // null when there are errors
    std::vector<GraphError> errors;
};

// The folder graph assets live in: "graphs" under the resources root (Resources::Root()).
std::string GraphsRoot();

// Reads a graph document. Every error is collected (the loader does not stop at the first one).
GraphLoadResult LoadGraphText(std::string_view text, std::string_view file);
// A file at the given path, as given (the command line's check option).
GraphLoadResult LoadGraphFile(const std::string& path);
// A graph asset by its name under GraphsRoot(). Names come from scene data, so only relative names
// that stay inside the folder are accepted.
GraphLoadResult LoadGraphAsset(std::string_view name);

// Every error of a graph file; empty when it loads. For a `--check-graph FILE` command line: print each
// ToString() and exit non-zero when any.
std::vector<GraphError> CheckGraphFile(const std::string& path);

} // namespace nh
