/*
 * Turns a JSON graph document into a Graph object, or into a list of errors and no graph. Each
 * load makes one Loader, which checks the version and then descends by recursion: GraphBody picks
 * Machine or Tree, these read states or nodes, and both reach TaskEntry for tasks and Nested for
 * graphs inside graphs. Nested returns to GraphBody for an inline graph or to File for another
 * file. Mistakes go into one shared list while reading continues where it can, so a single load
 * can report several. Finish releases the graph only when that list is empty.
 */
#include "engine/graph/GraphLoader.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/Format.h"
#include "engine/data/Resources.h"
#include "engine/graph/BehaviourTree.h"
#include "engine/graph/StateMachineGraph.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/graph/ValueJson.h"

namespace nh {

using detail::Json;
namespace fs = std::filesystem;

// Under the data root every other resource comes from (set by the app, else $NH_ASSETS or ./assets), so a
// game started from another folder still finds its graphs.
std::string GraphsRoot() { return (fs::path(Resources::Root()) / "graphs").string(); }

namespace {

// Compared for equality, so raising it makes the loader refuse files that still carry the old
// number.
constexpr int CurrentVersion = 1;
// Applied twice, to two separate counts: nested files open at once (stack_) and inline graphs open
// at once (depth_).
constexpr int MaxNesting = 16;
constexpr int MaxTreeDepth = 256; // nodes from a tree's root to its deepest leaf

// A name from data must stay under its folder: relative, no "..", no empty parts.
bool SafeRelativeName(std::string_view name) {
    // A leading slash would make the path absolute. Backslashes and colons are refused on every
    // platform, because on Windows they separate folders and mark drives.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos)
        return false;
    // Walks the name part by part, so "a/../b" is refused while "a..b" passes. A trailing slash
    // yields an empty last part, so "enemies/" is refused too.
    for (const auto& part : fs::path(name))
        if (part == ".." || part.empty()) return false;
    return true;
}

// The reader's messages start with the file, which a graph error names apart.
std::string WithoutFile(std::string message, std::string_view file) {
    // Cuts the prefix only when ": " follows it directly: with file "a.json", "a.json: cannot
    // read" becomes "cannot read", and a message that merely begins with the same letters stays
    // whole.
    if (message.starts_with(file) && message.compare(file.size(), 2, ": ") == 0) message.erase(0, file.size() + 2);
    return message;
}

// Holds the state of one load. Nested files are read by the same object, so their errors land in
// the same list and the depth counters carry on across file borders.
class Loader {
public:
    std::vector<GraphError> errors;

    // `file` is the label shown in errors and `folder` is where nested file names are looked up;
    // the two are separate because text may come from memory. A null result comes with whatever
    // errors were recorded, and a non-null one may still be incomplete, so callers must look at
    // the errors as well.
    std::unique_ptr<Graph> Document(std::string_view text, const std::string& file, const fs::path& folder) {
        Json doc;
        DataError parseError;
        if (!ParseDataJson(text, file, doc, parseError)) {
            errors.push_back(std::move(parseError));
            return nullptr;
        }
        if (!doc.is_object()) {
            Error(file, "", "(root)", "not a graph object");
            return nullptr;
        }
        // The version is settled before anything else is read, so a file in another format gives
        // one clear error instead of a long list of misleading ones.
        auto version = doc.find("version");
        if (version == doc.end() || !version->is_number_integer()) {
            Error(file, "", "version", "missing or not a whole number");
            return nullptr;
        }
        if (version->get<int>() != CurrentVersion) {
            Error(file, "", "version",
                  Str("unsupported version ", version->get<int>(), " (expected ", CurrentVersion, ")"));
            return nullptr;
        }
        Scope scope{file, folder};
        // Variables are read after the body because they are stored in the graph that GraphBody
        // creates. The same order is kept for inline graphs in Nested.
        auto graph = GraphBody(doc, scope, "", "");
        if (graph) Variables(doc, *graph, scope);
        return graph;
    }

    // `path` is opened, `label` is what errors show. The file's own folder becomes the base for
    // the nested files it names.
    std::unique_ptr<Graph> File(const std::string& path, const std::string& label) {
        std::string text, error;
        if (!ReadDataFile(path, text, error)) {
            Error(label, "", "", WithoutFile(error, path));
            return nullptr;
        }
        return Document(text, label, fs::path(path).parent_path());
    }

private:
    // Where the part being read comes from. It is passed down by reference, and an inline graph
    // keeps the scope of the file around it, so its nested file names resolve from that same
    // folder.
    struct Scope {
        std::string file;
        fs::path folder;
    };

    void Error(const std::string& file, std::string node, std::string key, std::string message) {
        errors.push_back({file, std::move(node), std::move(key), std::move(message), "node"});
    }

    // Builds the key path shown in errors. "variables[0]" and "name" give "variables[0].name";
    // "states" and "[2]" give "states[2]", with no dot before a bracket; an empty prefix leaves
    // the key alone.
    static std::string Join(std::string_view prefix, std::string_view key) {
        if (prefix.empty()) return std::string(key);
        return Str(prefix, key.empty() || key.front() == '[' ? "" : ".", key);
    }

    // Optional typed members: the default when absent, an error when present with the wrong type.
    bool Bool(const Json& obj, const char* key, bool fallback, const Scope& s, const std::string& node,
              const std::string& at) {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        if (!it->is_boolean()) {
            Error(s.file, node, Join(at, key), "expected true or false");
            return fallback;
        }
        return it->get<bool>();
    }
    std::string Text(const Json& obj, const char* key, const Scope& s, const std::string& node, const std::string& at,
                     bool required) {
        // Absent and wrongly typed members both come back as an empty text, so callers treat empty
        // as "no value". Only the wrong type, or absence when `required` is set, is recorded here.
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Error(s.file, node, Join(at, key), "missing");
            return {};
        }
        if (!it->is_string()) {
            Error(s.file, node, Join(at, key), "expected a text");
            return {};
        }
        return it->get<std::string>();
    }

    void Variables(const Json& doc, Graph& graph, const Scope& s) {
        auto vars = doc.find("variables");
        if (vars == doc.end()) return;
        if (!vars->is_array()) {
            Error(s.file, "", "variables", "expected a list");
            return;
        }
        // A faulty entry is skipped with `continue` so that the entries after it are still
        // checked.
        for (size_t i = 0; i < vars->size(); ++i) {
            const Json& v = (*vars)[i];
            const std::string at = Str("variables[", i, "]");
            if (!v.is_object()) {
                Error(s.file, "", at, "expected an object");
                continue;
            }
            std::string name = Text(v, "name", s, "", at, true);
            if (name.empty()) continue;
            VarType type;
            std::string key, message;
            // On failure `key` names the member of the entry that was wrong, which lets the error
            // point inside the declaration rather than at the whole of it.
            if (!detail::TypeFromJson(v, type, key, message)) {
                Error(s.file, "", Join(at, key), message);
                continue;
            }
            // A declaration without "value" starts from the default of its type. When "value" is
            // present it has to convert to that type, or the declaration is dropped with an error.
            Value value = DefaultValue(type);
            if (auto it = v.find("value"); it != v.end() && !detail::ValueFromJson(*it, type, value, message)) {
                Error(s.file, "", Join(at, "value"), message);
                continue;
            }
            // Compares with the variables already stored, so the second of two equal names is the
            // one reported. It is still added, which does no harm because a recorded error keeps
            // the graph from being handed out.
            for (const VariableDecl& d : graph.variables)
                if (d.name == name) Error(s.file, "", Join(at, "name"), Str("variable '", name, "' declared twice"));
            graph.variables.push_back({std::move(name), std::move(type), std::move(value)});
        }
    }

    // A nested graph: inline under "graph", or another file under "file".
    std::unique_ptr<Graph> Nested(const Json& obj, const Scope& s, const std::string& node, const std::string& at,
                                  std::string_view expectType) {
        // "file" wins when both "file" and "graph" are present; the inline graph is then not read.
        // An empty `expectType` accepts either kind of graph.
        if (auto file = obj.find("file"); file != obj.end()) {
            if (!file->is_string() || !SafeRelativeName(file->get<std::string>())) {
                Error(s.file, node, Join(at, "file"), "expected a relative graph file name inside the graphs folder");
                return nullptr;
            }
            // The name is relative to the file that contains it, not to the graphs root. The label
            // is built the same way: "Chase.json" named in "enemies/Patrol.json" is reported as
            // "enemies/Chase.json".
            const fs::path path = s.folder / file->get<std::string>();
            const std::string label = (fs::path(s.file).parent_path() / file->get<std::string>()).string();
            // A file still open further up the chain would be read without end. Paths are compared
            // in normal form, so "./a.json" and "a.json" count as the same file.
            for (const std::string& open : stack_)
                if (open == path.lexically_normal().string()) {
                    Error(s.file, node, Join(at, "file"), Str("'", file->get<std::string>(), "' includes itself"));
                    return nullptr;
                }
            if (stack_.size() >= MaxNesting) {
                Error(s.file, node, Join(at, "file"), "graphs nest too deeply");
                return nullptr;
            }
            // The path stays on the stack only while the file is being read. Two sibling nodes may
            // therefore use the same file; only a file inside itself is refused.
            stack_.push_back(path.lexically_normal().string());
            auto graph = File(path.string(), label);
            stack_.pop_back();
            // The kind can be checked only after loading, since it is written in the nested
            // document. The graph is returned despite a mismatch, and the recorded error stops it
            // later.
            if (graph && !expectType.empty() && TypeOf(*graph) != expectType)
                Error(s.file, node, Join(at, "file"), Str("'", file->get<std::string>(), "' is not a ", expectType));
            return graph;
        }
        auto inline_ = obj.find("graph");
        if (inline_ == obj.end() || !inline_->is_object()) {
            Error(s.file, node, Join(at, "graph"), "missing: a nested graph needs \"graph\" (inline) or \"file\"");
            return nullptr;
        }
        // With a limit of 16, the sixteenth open inline graph is accepted and the seventeenth
        // refused. The refusing branch takes its own increment back, because it returns before the
        // decrement at the end.
        if (++depth_ > MaxNesting) {
            --depth_;
            Error(s.file, node, Join(at, "graph"), "graphs nest too deeply");
            return nullptr;
        }
        auto graph = GraphBody(*inline_, s, node, Join(at, "graph"));
        // An inline graph declares its own variables, which are kept in that graph's list and not
        // merged into the outer one.
        if (graph) Variables(*inline_, *graph, s);
        if (graph && !expectType.empty() && TypeOf(*graph) != expectType)
            Error(s.file, node, Join(at, "graph.type"), Str("expected a ", expectType));
        --depth_;
        return graph;
    }

    static std::string_view TypeOf(const Graph& g) {
        // Two answers are enough because GraphBody creates just these two kinds; a third kind
        // would be reported as "Tree" until it is added here.
        return dynamic_cast<const StateMachineGraph*>(&g) ? "StateMachine" : "Tree";
    }

    std::unique_ptr<Graph> GraphBody(const Json& doc, const Scope& s, const std::string& node, const std::string& at) {
        const std::string type = Text(doc, "type", s, node, at, true);
        std::unique_ptr<Graph> graph;
        if (type == "StateMachine")
            graph = Machine(doc, s, at);
        else if (type == "Tree")
            graph = Tree(doc, s, at);
        else if (!type.empty())
            Error(s.file, node, Join(at, "type"), Str("unknown graph type '", type, "' (StateMachine or Tree)"));
        // The name is optional and stays empty when absent. It is set here once for both kinds of
        // graph.
        if (graph) graph->name = Text(doc, "name", s, node, at, false);
        return graph;
    }

    // State machines ---------------------------------------------------------------------------

    std::unique_ptr<Graph> Machine(const Json& doc, const Scope& s, const std::string& at) {
        // Returned even after errors, so that GraphBody and the variable check can carry on and
        // report more.
        auto fsm = std::make_unique<StateMachineGraph>();
        auto states = doc.find("states");
        if (states == doc.end() || !states->is_array() || states->empty()) {
            Error(s.file, "", Join(at, "states"), "missing or empty: a state machine needs at least one state");
            return fsm;
        }
        // A state that cannot be read is left out of the list, so transitions leading to it are
        // reported as well. One broken state can thus cause several errors.
        for (size_t i = 0; i < states->size(); ++i) {
            const std::string stateAt = Join(at, Str("states[", i, "]"));
            if (auto state = StateNode((*states)[i], s, stateAt)) {
                // Looked up before the state is added, otherwise it would find itself and each
                // name would seem doubled.
                if (fsm->IndexOf(state->name) >= 0)
                    Error(s.file, state->name, Join(stateAt, "name"), "two states have this name");
                fsm->states.push_back(std::move(state));
            }
        }
        if (auto any = doc.find("anyState"); any != doc.end())
            Transitions(*any, fsm->anyState, s, "anyState", Join(at, "anyState"));

        // Targets are checked once every state is known.
        auto check = [&](std::vector<Transition>& list, const std::string& node, const std::string& listAt) {
            // Turns the state name in `to` into its index in `states`. Doing this late lets the
            // first state lead to the last one. The indices hold only as long as the order of
            // `states` is left unchanged.
            for (size_t i = 0; i < list.size(); ++i) {
                const int target = fsm->IndexOf(list[i].to);
                if (target < 0)
                    Error(s.file, node, Join(listAt, Str("[", i, "].to")), Str("no state named '", list[i].to, "'"));
                else
                    list[i].target = size_t(target);
            }
        };
        check(fsm->anyState, "anyState", Join(at, "anyState"));
        // The paths of a state's transitions start at the state, since the error names the state
        // separately: node "Patrol", key "transitions[0].to".
        for (auto& state : fsm->states) check(state->transitions, state->name, "transitions");

        if (auto start = doc.find("start"); start != doc.end()) {
            // A start that is not a text takes the same path as an unknown name, and dump() prints
            // it as written, so 3 gives "no state named 3". Without "start" the machine keeps its
            // own default.
            const int index = start->is_string() ? fsm->IndexOf(start->get<std::string>()) : -1;
            if (index < 0)
                Error(s.file, "", Join(at, "start"), Str("no state named ", start->dump()));
            else
                fsm->startState = size_t(index);
        }
        return fsm;
    }

    std::unique_ptr<State> StateNode(const Json& j, const Scope& s, const std::string& at) {
        if (!j.is_object()) {
            Error(s.file, "", at, "expected a state object");
            return nullptr;
        }
        // The name is read first because the later errors use it to say which state they mean.
        // Until it is known, the position such as "states[2]" stands in.
        std::string name = Text(j, "name", s, "", at, true);
        if (name.empty()) return nullptr;
        std::string type = Text(j, "type", s, name, "", false);
        // A state without a type is an action state, so the commonest form can be written as a
        // name and a list of actions.
        if (type.empty()) type = "Action";
        std::unique_ptr<State> state;
        if (type == "Action") {
            auto a = std::make_unique<ActionState>();
            a->parallel = Bool(j, "parallel", false, s, name, "");
            a->repeat = Bool(j, "repeat", false, s, name, "");
            // No list is allowed and gives a state without actions. Entries run in file order of
            // the list as stored; one that fails to load is left out with its error. The cast down
            // to ActionTask relies on TaskEntry having compared the registered kind.
            if (auto list = j.find("actions"); list != j.end()) {
                if (!list->is_array())
                    Error(s.file, name, "actions", "expected a list");
                else
                    for (size_t i = 0; i < list->size(); ++i)
                        if (auto task = TaskEntry((*list)[i], TaskKind::Action, s, name, Str("actions[", i, "]")))
                            a->actions.emplace_back(static_cast<ActionTask*>(task.release()));
            }
            state = std::move(a);
        } else if (type == "StateMachine" || type == "Tree") {
            auto g = std::make_unique<GraphState>();
            // The state's type doubles as the expected graph type, so a "Tree" state naming a
            // state machine file is an error. The state object itself holds the "graph" or "file"
            // member.
            g->graph = Nested(j, s, name, "", type);
            if (!g->graph) return nullptr;
            state = std::move(g);
        } else if (type == "Exit") {
            auto e = std::make_unique<ExitState>();
            // An exit counts as a success unless the file says otherwise.
            e->success = Bool(j, "success", true, s, name, "");
            state = std::move(e);
        } else {
            Error(s.file, name, "type", Str("unknown state type '", type, "' (Action, StateMachine, Tree or Exit)"));
            return nullptr;
        }
        state->name = std::move(name);
        // Read for all state types alike, after the name has moved into the state; from here on
        // `name` is empty and state->name must be used.
        if (auto t = j.find("transitions"); t != j.end())
            Transitions(*t, state->transitions, s, state->name, "transitions");
        return state;
    }

    void Transitions(const Json& list, std::vector<Transition>& out, const Scope& s, const std::string& node,
                     const std::string& at) {
        if (!list.is_array()) {
            Error(s.file, node, at, "expected a list of transitions");
            return;
        }
        // Transitions are stored in file order. Their targets are still only names at this point;
        // Machine resolves them once its states are complete.
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& j = list[i];
            const std::string tAt = Str(at, "[", i, "]");
            if (!j.is_object()) {
                Error(s.file, node, tAt, "expected a transition object");
                continue;
            }
            Transition t;
            t.to = Text(j, "to", s, node, tAt, true);
            t.event = Text(j, "event", s, node, tAt, false);
            t.storeValueIn = Text(j, "storeValueIn", s, node, tAt, false);
            // Without a condition the pointer stays null. A condition that fails to load drops the
            // whole transition, so it is never stored as if it had none.
            if (auto c = j.find("condition"); c != j.end()) {
                auto task = TaskEntry(*c, TaskKind::Condition, s, node, Join(tAt, "condition"));
                if (!task) continue;
                t.condition.reset(static_cast<ConditionTask*>(task.release()));
            }
            out.push_back(std::move(t));
        }
    }

    // Tasks ------------------------------------------------------------------------------------

    std::unique_ptr<Task> TaskEntry(const Json& j, TaskKind kind, const Scope& s, const std::string& node,
                                    const std::string& at) {
        if (!j.is_object()) {
            Error(s.file, node, at, "expected a task object");
            return nullptr;
        }
        const std::string name = Text(j, "task", s, node, at, true);
        if (name.empty()) return nullptr;
        // The registry decides which names exist, what kind each is and which parameters it takes;
        // the loader knows no task by itself.
        const TaskInfo* info = TaskRegistry::Find(name);
        if (!info) {
            Error(s.file, node, Join(at, "task"), Str("unknown task '", name, "'"));
            return nullptr;
        }
        // This check is what makes the static casts in the callers valid: an action can never come
        // back where a condition was asked for, or the reverse.
        if (info->kind != kind) {
            Error(s.file, node, Join(at, "task"),
                  Str("'", name, "' is ", info->kind == TaskKind::Action ? "an action" : "a condition", ", expected ",
                      kind == TaskKind::Action ? "an action" : "a condition"));
            return nullptr;
        }
        std::unique_ptr<Task> task = info->make();
        // Uses the registry's own name and the label of the state or node, so the task knows where
        // in the graph it belongs.
        task->SetNames(info->name, node);
        // Collects the outcome over all parameters instead of stopping at the first bad one, so a
        // task with two wrong values gets two errors.
        bool ok = true;
        if (auto params = j.find("params"); params != j.end()) {
            if (!params->is_object()) {
                Error(s.file, node, Join(at, "params"), "expected an object");
                ok = false;
            } else {
                // Goes through what the file gives, not what the task declares. A parameter left
                // out keeps the default of the task class, such as one second for WaitTask, and a
                // misspelt one is an error rather than being silently ignored.
                for (auto it = params->begin(); it != params->end(); ++it) {
                    const TaskParamInfo* p = info->FindParam(it.key());
                    if (!p) {
                        Error(s.file, node, Join(at, "params." + it.key()),
                              Str("task '", name, "' has no parameter '", it.key(), "'"));
                        ok = false;
                        continue;
                    }
                    // `p->get` reaches the parameter inside this particular task object. The
                    // compound assignment always makes the call, even when `ok` is already false.
                    ok &= ParamValue(*it, p->get(*task), p->type, s, node, Join(at, "params." + it.key()));
                }
            }
        }
        if (kind == TaskKind::Condition)
            static_cast<ConditionTask&>(*task).invert = Bool(j, "invert", false, s, node, at);
        return ok ? std::move(task) : nullptr;
    }

    // A literal of the parameter's type, or {"var": "name"} to bind it.
    bool ParamValue(const Json& j, ParamBase& param, const VarType& type, const Scope& s, const std::string& node,
                    const std::string& at) {
        // Tested before the literal, so an object with a "var" member is always a binding. {"var":
        // "speed"} binds to the variable speed, while 2.5 is stored as a fixed value.
        if (j.is_object() && j.contains("var")) {
            if (!j["var"].is_string() || j["var"].get<std::string>().empty()) {
                Error(s.file, node, Join(at, "var"), "expected a variable name");
                return false;
            }
            // Only the name is stored here; it is attached to a blackboard later, when the graph
            // is bound.
            param.Bind(j["var"].get<std::string>());
            return true;
        }
        Value value;
        std::string message;
        // Two steps can refuse: the conversion from JSON, and the parameter taking the converted
        // value. If neither left a message, the error falls back to naming the expected type.
        if (!detail::ValueFromJson(j, type, value, message) || !param.SetLiteralValue(value)) {
            Error(s.file, node, at, message.empty() ? Str("expected a value of type ", type.ToString()) : message);
            return false;
        }
        return true;
    }

    // Trees ------------------------------------------------------------------------------------

    std::unique_ptr<Graph> Tree(const Json& doc, const Scope& s, const std::string& at) {
        auto tree = std::make_unique<BehaviourTree>();
        // A tree repeats unless told not to, unlike an action state, where "repeat" is off by
        // default.
        tree->repeat = Bool(doc, "repeat", true, s, "", at);
        auto root = doc.find("root");
        if (root == doc.end()) {
            Error(s.file, "", Join(at, "root"), "missing: a tree needs a root node");
            return tree;
        }
        tree->root = TreeNode(*root, s, Join(at, "root"));
        return tree;
    }

    std::unique_ptr<Node> TreeNode(const Json& j, const Scope& s, const std::string& path) {
        // A document nesting nodes thousands deep must end in an error, not in a stack overflow.
        if (treeDepth_ >= MaxTreeDepth) {
            // Reached when 256 nodes are already open, so the 257th in one chain is refused.
            // Siblings do not add up, but nodes around a nested graph still count while its own
            // nodes are read.
            Error(s.file, path, "", Str("the tree nests more than ", MaxTreeDepth, " nodes deep"));
            return nullptr;
        }
        ++treeDepth_;
        // Undoes the increment on every way out of the function, early returns included. Without
        // it, each faulty node would use up some of the depth for good.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{treeDepth_};
        if (!j.is_object()) {
            Error(s.file, path, "", "expected a node object");
            return nullptr;
        }
        // A node without a name is known by its position, such as "root.children[1].child". That
        // label appears in errors and becomes the node's name, while `path` keeps tracking the
        // position for the children.
        std::string label = Text(j, "name", s, path, "", false);
        if (label.empty()) label = path;
        const std::string kind = Text(j, "node", s, label, "", true);
        if (kind.empty()) return nullptr;
        std::unique_ptr<Node> node;

        // Adds children in list order. A child that fails is left out and its siblings are still
        // read; an empty list is accepted here.
        auto children = [&](CompositeNode& c) {
            auto list = j.find("children");
            if (list == j.end() || !list->is_array()) {
                Error(s.file, label, "children", "missing or not a list");
                return;
            }
            for (size_t i = 0; i < list->size(); ++i)
                if (auto child = TreeNode((*list)[i], s, Str(path, ".children[", i, "]"))) c.Add(std::move(child));
        };
        // Reads the parts that wrap a single child. The condition is required where
        // `needsCondition` is set and is not looked at otherwise. A missing child is an error in
        // both cases.
        auto decorated = [&](DecoratorNode& d, bool needsCondition) {
            if (needsCondition) {
                if (auto c = j.find("condition"); c == j.end())
                    Error(s.file, label, "condition", "missing");
                else if (auto task = TaskEntry(*c, TaskKind::Condition, s, label, "condition"))
                    d.condition.reset(static_cast<ConditionTask*>(task.release()));
            }
            if (auto c = j.find("child"); c == j.end())
                Error(s.file, label, "child", "missing");
            else
                d.child = TreeNode(*c, s, path + ".child");
        };
        // An absent key keeps the node's own default. A present one goes through ParamValue, so
        // "seconds" may be a number or {"var": "delay"}. The result can be dropped because a
        // failure is already in the error list.
        auto number = [&](const char* key, ParamBase& param, VarKind type) {
            if (auto it = j.find(key); it != j.end())
                ParamValue(*it, param, VarType{type, VarKind::None, {}}, s, label, key);
        };

        // These two differ only in the node class, so they share the reading of "dynamic" and the
        // children.
        if (kind == "Sequence" || kind == "Selector") {
            const bool dynamic = Bool(j, "dynamic", false, s, label, "");
            if (kind == "Sequence") {
                auto n = std::make_unique<SequenceNode>();
                n->dynamic = dynamic;
                children(*n);
                node = std::move(n);
            } else {
                auto n = std::make_unique<SelectorNode>();
                n->dynamic = dynamic;
                children(*n);
                node = std::move(n);
            }
        } else if (kind == "Parallel") {
            auto n = std::make_unique<ParallelNode>();
            // A missing policy means FirstFailure. An unknown one is reported, and the children
            // are read all the same to find further errors.
            const std::string policy = Text(j, "policy", s, label, "", false);
            if (policy.empty() || policy == "FirstFailure")
                n->policy = ParallelPolicy::FirstFailure;
            else if (policy == "FirstSuccess")
                n->policy = ParallelPolicy::FirstSuccess;
            else if (policy == "FirstSuccessOrFailure")
                n->policy = ParallelPolicy::FirstSuccessOrFailure;
            else
                Error(s.file, label, "policy", Str("unknown policy '", policy, "'"));
            children(*n);
            node = std::move(n);
        } else if (kind == "RandomSelector") {
            auto n = std::make_unique<RandomSelectorNode>();
            children(*n);
            node = std::move(n);
        } else if (kind == "Inverter") {
            auto n = std::make_unique<InverterNode>();
            decorated(*n, false);
            node = std::move(n);
        } else if (kind == "Repeat") {
            auto n = std::make_unique<RepeatNode>();
            // A missing mode means Times. "count" is read in every mode, so a wrong value is an
            // error even beside "Forever".
            const std::string mode = Text(j, "mode", s, label, "", false);
            if (mode.empty() || mode == "Times")
                n->mode = RepeatMode::Times;
            else if (mode == "Forever")
                n->mode = RepeatMode::Forever;
            else if (mode == "UntilSuccess")
                n->mode = RepeatMode::UntilSuccess;
            else if (mode == "UntilFailure")
                n->mode = RepeatMode::UntilFailure;
            else
                Error(s.file, label, "mode", Str("unknown mode '", mode, "'"));
            number("count", n->count, VarKind::Int);
            decorated(*n, false);
            node = std::move(n);
        } else if (kind == "Interruptor") {
            auto n = std::make_unique<InterruptorNode>();
            decorated(*n, true);
            node = std::move(n);
        } else if (kind == "Conditional") {
            auto n = std::make_unique<ConditionalNode>();
            n->dynamic = Bool(j, "dynamic", false, s, label, "");
            decorated(*n, true);
            node = std::move(n);
        } else if (kind == "Cooldown") {
            auto n = std::make_unique<CooldownNode>();
            number("seconds", n->seconds, VarKind::Float);
            decorated(*n, false);
            node = std::move(n);
        } else if (kind == "Timeout") {
            auto n = std::make_unique<TimeoutNode>();
            number("seconds", n->seconds, VarKind::Float);
            decorated(*n, false);
            node = std::move(n);
        } else if (kind == "Wait") {
            auto n = std::make_unique<WaitNode>();
            number("seconds", n->seconds, VarKind::Float);
            node = std::move(n);
        } else if (kind == "Action") {
            // The node object is its own task entry: "task" and "params" stand beside "node", as
            // in {"node": "Action", "task": "Wait", "params": {"seconds": 2}}. Hence `j` itself is
            // passed on, with an empty key path.
            auto task = TaskEntry(j, TaskKind::Action, s, label, "");
            if (!task) return nullptr;
            node = std::make_unique<ActionNode>(std::unique_ptr<ActionTask>(static_cast<ActionTask*>(task.release())));
        } else if (kind == "Condition") {
            auto task = TaskEntry(j, TaskKind::Condition, s, label, "");
            if (!task) return nullptr;
            node = std::make_unique<ConditionNode>(
                std::unique_ptr<ConditionTask>(static_cast<ConditionTask*>(task.release())));
        } else if (kind == "SubGraph") {
            // A tree may run either kind of graph as a node, so no type is demanded.
            auto graph = Nested(j, s, label, "", "");
            if (!graph) return nullptr;
            node = std::make_unique<SubGraphNode>(std::move(graph));
        } else {
            Error(s.file, label, "node", Str("unknown node type '", kind, "'"));
            return nullptr;
        }
        node->name = label;
        return node;
    }

    // Normalized paths of the nested files now being read, outermost first. It serves both the
    // check for a file inside itself and the nesting limit.
    std::vector<std::string> stack_;
    // Inline graphs open in the current descent. It is not reset when another file is entered.
    int depth_ = 0;
    int treeDepth_ = 0; // tree nodes open in the current descent
};

// The one place that decides between graph and errors. A graph with holes, such as a machine with
// an unresolved target, is destroyed here, which is why the reading methods may return incomplete
// objects. The loader's error list is moved out, so the loader is spent afterwards.
GraphLoadResult Finish(Loader& loader, std::unique_ptr<Graph> graph) {
    GraphLoadResult result;
    result.errors = std::move(loader.errors);
    if (result.errors.empty()) result.graph = std::move(graph);
    return result;
}

} // namespace

// `file` is used only as a label and in the labels of nested files; those are opened from the
// graphs root, since the text has no folder of its own.
GraphLoadResult LoadGraphText(std::string_view text, std::string_view file) {
    Loader loader;
    auto graph = loader.Document(text, std::string(file), GraphsRoot());
    return Finish(loader, std::move(graph));
}

// The path is taken as given, without the name check that LoadGraphAsset makes. Files it names are
// looked up next to it.
GraphLoadResult LoadGraphFile(const std::string& path) {
    Loader loader;
    auto graph = loader.File(path, path);
    return Finish(loader, std::move(graph));
}

GraphLoadResult LoadGraphAsset(std::string_view name) {
    // Must come before the join below: appending an absolute path to a filesystem path replaces
    // the root instead of extending it, and ".." would climb out of it.
    if (!SafeRelativeName(name)) {
        GraphLoadResult result;
        result.errors.push_back(
            {std::string(name), "", "", "a graph is named by a relative path inside the graphs folder", "node"});
        return result;
    }
    Loader loader;
    // Errors carry the short name that scene data uses, not the full path on this machine.
    auto graph = loader.File((fs::path(GraphsRoot()) / name).string(), std::string(name));
    return Finish(loader, std::move(graph));
}

// Builds the whole graph and throws it away, so a check finds the same errors as a real load. An
// empty list means the file loads.
std::vector<GraphError> CheckGraphFile(const std::string& path) { return LoadGraphFile(path).errors; }

} // namespace nh
