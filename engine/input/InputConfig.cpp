/*
 * Reads input configuration from JSON and joins several files into one set of actions, categories
 * and maps. Parsing turns element names into indices and action names into positions in the action
 * list; a name the document doesn't define stays attached to its binding until
 * ResolvePendingActions looks it up. Parse does that lookup against the one document, while
 * LoadDirectory parses each file separately and lets Merge do it against everything merged so far.
 * Results are built in local objects and handed over only on success, so a failed load leaves the
 * caller's config unchanged.
 */
#include "engine/input/InputConfig.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/input/InputElements.h"

namespace nh {

namespace {

using Json = nlohmann::json;

ControllerType ReadController(const JsonReader& entry) {
    const JsonReader value = entry["controller"];
    const ControllerType types[] = {ControllerType::Keyboard, ControllerType::Mouse, ControllerType::Joystick,
                                    ControllerType::Custom};
    // Choice gives the position of the matched name, so the name list and the types array must
    // keep the same order: "Mouse" is 1 in both.
    return types[value.Choice({"Keyboard", "Mouse", "Joystick", "Custom"}, true)];
}

// Stores the index and replaces the written name with the table's own name for that element. A
// failed lookup breaks out of the switch to the shared error at the end, reported at the element's
// place in the document. Custom elements have no table, so they keep their name and an index of
// -1.
void ResolveElement(InputBinding& binding, ControllerType controller, const JsonReader& at) {
    switch (controller) {
    case ControllerType::Keyboard:
        if (auto key = InputElements::FindKey(binding.element)) {
            binding.elementIndex = *key;
            binding.element = InputElements::KeyName(*key);
            return;
        }
        break;
    case ControllerType::Mouse:
        if (auto element = InputElements::FindMouseElement(binding.element)) {
            binding.elementIndex = static_cast<int>(*element);
            binding.element = InputElements::MouseElementName(*element);
            return;
        }
        break;
    case ControllerType::Joystick:
        if (auto element = InputElements::FindGamepadElement(binding.element)) {
            binding.elementIndex = static_cast<int>(*element);
            binding.element = InputElements::GamepadElementName(*element);
            return;
        }
        break;
    case ControllerType::Custom: return;
    }
    at.Fail(Str("unknown ", ControllerTypeName(controller), " element \"", binding.element, "\""));
}

// `tuned` tells whether the file set any of the tuning values, so merging keeps earlier ones otherwise.
InputConfig ParseDocument(const JsonReader& root, bool& tuned) {
    root.ExpectObject();
    InputConfig config;
    // Tests for the keys, not the values, so a file that spells out a default value still counts
    // as tuned.
    tuned = root.Has("joystickDeadZone") || root.Has("mouseAxisScale") || root.Has("buttonThreshold");
    config.joystickDeadZone = root.Float("joystickDeadZone", config.joystickDeadZone, 0.f, 0.95f);
    config.mouseAxisScale = root.Float("mouseAxisScale", config.mouseAxisScale, 0.f, 100.f);
    config.buttonThreshold = root.Float("buttonThreshold", config.buttonThreshold, 0.01f, 1.f);

    // Actions are read before maps, wherever they stand in the document, because the bindings
    // below look them up by name. Each of the three sections may be absent, which leaves its list
    // empty.
    if (auto actions = root.Find("actions"))
        actions->ForEach([&](size_t, const JsonReader& entry) {
            entry.ExpectObject();
            InputActionDef action;
            action.name = entry["name"].NonEmptyString();
            if (auto type = entry.Find("type"))
                action.type =
                    type->Choice({"Button", "Axis"}, true) == 0 ? InputActionType::Button : InputActionType::Axis;
            if (auto name = entry.Find("positiveName")) action.positiveName = name->NonEmptyString();
            if (auto name = entry.Find("negativeName")) action.negativeName = name->NonEmptyString();
            // Catches repeats within this document only; Merge catches those between files.
            if (config.FindAction(action.name) >= 0)
                entry.FailAt("name", Str("action \"", action.name, "\" defined twice"));
            config.actions.push_back(std::move(action));
        });
    if (auto categories = root.Find("categories"))
        categories->ForEach([&](size_t, const JsonReader& entry) {
            entry.ExpectObject();
            InputCategoryDef category;
            category.name = entry["name"].NonEmptyString();
            category.enabledAtStart = entry.Bool("enabledAtStart", false);
            if (config.FindCategory(category.name) >= 0)
                entry.FailAt("name", Str("category \"", category.name, "\" defined twice"));
            config.categories.push_back(std::move(category));
        });
    if (auto maps = root.Find("maps"))
        maps->ForEach([&](size_t, const JsonReader& entry) {
            entry.ExpectObject();
            InputMapDef map;
            // The category isn't checked here since another file may define it;
            // ResolvePendingActions does that later.
            map.category = entry["category"].NonEmptyString();
            map.controller = ReadController(entry);
            entry["bindings"].ForEach([&](size_t, const JsonReader& item) {
                item.ExpectObject();
                InputBinding binding;
                const JsonReader element = item["element"];
                binding.element = element.NonEmptyString();
                // Must run before an action name is appended to the element below, or the lookup
                // would see the combined string.
                ResolveElement(binding, map.controller, element);
                std::string actionName = item["action"].NonEmptyString();
                // Gives -1 when this document doesn't define the action, which marks the binding
                // as pending.
                binding.action = config.FindAction(actionName);
                // An action of another file is resolved when the files are merged.
                if (binding.action < 0) binding.element += std::string(1, '\0') + actionName;
                if (auto direction = item.Find("direction"))
                    binding.negative = direction->Choice({"Positive", "Negative"}, true) == 1;
                binding.invert = item.Bool("invert", false);
                map.bindings.push_back(std::move(binding));
            });
            config.maps.push_back(std::move(map));
        });
    return config;
}

// Bindings to actions that were not yet known carry the action name after a zero byte.
bool ResolvePendingActions(InputConfig& config, std::string_view fileName, std::string& error) {
    // Changes the config as it goes and may stop halfway, so callers pass a local object that they
    // drop on failure.
    for (size_t m = 0; m < config.maps.size(); ++m) {
        InputMapDef& map = config.maps[m];
        for (size_t b = 0; b < map.bindings.size(); ++b) {
            InputBinding& binding = map.bindings[b];
            // Resolved bindings carry no zero byte, so the split below would not work on them.
            if (binding.action >= 0) continue;
            // For the element "Lean", a zero byte and "Jump", split is 4: the action name is read
            // from position 5, and the resize to 4 leaves "Lean".
            size_t split = binding.element.find('\0');
            std::string actionName = binding.element.substr(split + 1);
            binding.element.resize(split);
            binding.action = config.FindAction(actionName);
            if (binding.action < 0) {
                error = DataError{std::string(fileName),
                                  {},
                                  Str("maps[", m, "].bindings[", b, "].action"),
                                  Str("unknown action \"", actionName, "\"")}
                            .ToString();
                return false;
            }
        }
        // Checked for each map, including those with no pending bindings or no bindings at all.
        if (config.FindCategory(map.category) < 0) {
            error = DataError{std::string(fileName),
                              {},
                              Str("maps[", m, "].category"),
                              Str("unknown category \"", map.category, "\"")}
                        .ToString();
            return false;
        }
    }
    return true;
}

} // namespace

// The match is exact. Bindings store the returned position, so actions may be appended but not
// reordered or removed without re-pointing the bindings.
int InputConfig::FindAction(std::string_view name) const {
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].name == name) return static_cast<int>(i);
    return -1;
}

int InputConfig::FindCategory(std::string_view name) const {
    for (size_t i = 0; i < categories.size(); ++i)
        if (categories[i].name == name) return static_cast<int>(i);
    return -1;
}

bool InputConfig::Merge(const InputConfig& other, std::string_view fileName, std::string& error) {
    // All work happens on a copy, so any early return leaves this config as it was.
    InputConfig merged = *this;
    for (const InputActionDef& action : other.actions) {
        // Looks in the growing merged list, so a name repeated inside `other` is refused too.
        if (merged.FindAction(action.name) >= 0) {
            error =
                DataError{std::string(fileName), {}, "actions", Str("action \"", action.name, "\" is already defined")}
                    .ToString();
            return false;
        }
        merged.actions.push_back(action);
    }
    for (const InputCategoryDef& category : other.categories) {
        if (merged.FindCategory(category.name) >= 0) {
            error =
                DataError{
                    std::string(fileName), {}, "categories", Str("category \"", category.name, "\" is already defined")}
                    .ToString();
            return false;
        }
        merged.categories.push_back(category);
    }
    for (size_t m = 0; m < other.maps.size(); ++m) {
        InputMapDef map = other.maps[m];
        // One category may have one map per controller type. Maps already added from `other` are
        // compared as well.
        for (const InputMapDef& existing : merged.maps)
            if (existing.category == map.category && existing.controller == map.controller) {
                error = DataError{std::string(fileName),
                                  {},
                                  Str("maps[", m, "]"),
                                  Str("a ", ControllerTypeName(map.controller), " map of category \"", map.category,
                                      "\" is already defined")}
                            .ToString();
                return false;
            }
        // Indices of `other` point into its own action list; re-point them by name.
        for (InputBinding& binding : map.bindings)
            if (binding.action >= 0)
                binding.action = merged.FindAction(other.actions[static_cast<size_t>(binding.action)].name);
        merged.maps.push_back(std::move(map));
    }
    // Needs the full action and category lists, so it comes after all three have been merged.
    if (!ResolvePendingActions(merged, fileName, error)) return false;
    *this = std::move(merged);
    return true;
}

bool InputConfig::Parse(std::string_view text, std::string_view fileName, InputConfig& out, std::string& error) {
    InputConfig parsed;
    bool tuned = false;
    if (!ReadJsonDocument(
            text, fileName, [&](const JsonReader& root) { parsed = ParseDocument(root, tuned); }, error))
        return false;
    // Only this document's own names are known here, so text parsed alone must define every action
    // and category it uses.
    if (!ResolvePendingActions(parsed, fileName, error)) return false;
    out = std::move(parsed);
    return true;
}

bool InputConfig::LoadFile(const std::string& path, InputConfig& out, std::string& error) {
    std::string text;
    // The path also serves as the file name in Parse's error messages.
    if (!ReadDataFile(path, text, error)) return false;
    return Parse(text, path, out, error);
}

bool InputConfig::LoadDirectory(const std::string& folder, InputConfig& out, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload makes a missing folder end in the message below instead of an
    // exception.
    if (!fs::is_directory(folder, ec)) {
        error = Str(folder, ": not a folder");
        return false;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        // The suffix is 11 characters long, so a file called just ".input.json" is skipped.
        if (entry.is_regular_file() && name.size() > 11 && name.ends_with(".input.json")) files.push_back(entry.path());
    }
    // Directory iteration has no guaranteed order; sorting makes the merge order the same on each
    // run.
    std::sort(files.begin(), files.end());
    // A folder without matching files is an error, not an empty config.
    if (files.empty()) {
        error = Str(folder, ": no *.input.json files");
        return false;
    }
    // Later files may bind actions of earlier ones, so parse each with the merged actions known.
    InputConfig merged;
    for (const fs::path& path : files) {
        // A fresh config per file: its action indices count from its own list until Merge
        // re-points them.
        InputConfig part;
        bool tuned = false;
        if (!ReadJsonFile(
                path.string(), [&](const JsonReader& root) { part = ParseDocument(root, tuned); }, error))
            return false;
        // Pending names are resolved at this point, so a file can use actions and categories from
        // itself or from files sorted before it. If "a.input.json" binds an action defined only in
        // "b.input.json", loading fails.
        if (!merged.Merge(part, path.string(), error)) return false;
        if (tuned) {
            merged.joystickDeadZone = part.joystickDeadZone;
            merged.mouseAxisScale = part.mouseAxisScale;
            merged.buttonThreshold = part.buttonThreshold;
        }
    }
    // Reached only when every file has parsed and merged.
    out = std::move(merged);
    return true;
}

} // namespace nh
