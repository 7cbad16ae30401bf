#include "engine/input/InputConfig.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/input/InputElements.h"

namespace nh {

namespace {

using Json = nlohmann::json;

struct ParseError {
    std::string key;
    std::string problem;
};

const Json& Member(const Json& object, const char* name, const std::string& path) {
    auto it = object.find(name);
    if (it == object.end()) throw ParseError{path.empty() ? name : path + "." + name, "missing"};
    return *it;
}

std::string Join(const std::string& path, const char* name) { return path.empty() ? name : path + "." + name; }

std::string ReadString(const Json& object, const char* name, const std::string& path) {
    const Json& value = Member(object, name, path);
    if (!value.is_string()) throw ParseError{Join(path, name), "must be a string"};
    std::string text = value.get<std::string>();
    if (text.empty()) throw ParseError{Join(path, name), "must not be empty"};
    return text;
}

bool ReadBool(const Json& object, const char* name, const std::string& path, bool fallback) {
    auto it = object.find(name);
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) throw ParseError{Join(path, name), "must be true or false"};
    return it->get<bool>();
}

float ReadFloat(const Json& object, const char* name, float fallback, float low, float high) {
    auto it = object.find(name);
    if (it == object.end()) return fallback;
    if (!it->is_number()) throw ParseError{name, "must be a number"};
    float value = it->get<float>();
    if (!(value >= low && value <= high)) throw ParseError{name, Str("must lie in ", low, "..", high)};
    return value;
}

const Json& ReadArray(const Json& object, const char* name, const std::string& path) {
    const Json& value = Member(object, name, path);
    if (!value.is_array()) throw ParseError{Join(path, name), "must be a list"};
    return value;
}

ControllerType ReadController(const Json& object, const std::string& path) {
    std::string text = ReadString(object, "controller", path);
    for (ControllerType type :
         {ControllerType::Keyboard, ControllerType::Mouse, ControllerType::Joystick, ControllerType::Custom})
        if (EqualsIgnoreCase(text, ControllerTypeName(type))) return type;
    throw ParseError{Join(path, "controller"),
                     Str("unknown controller \"", text, "\" (Keyboard, Mouse, Joystick or Custom)")};
}

void ResolveElement(InputBinding& binding, ControllerType controller, const std::string& path) {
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
    throw ParseError{path, Str("unknown ", ControllerTypeName(controller), " element \"", binding.element, "\"")};
}

// `tuned` tells whether the file set any of the tuning values, so merging keeps earlier ones otherwise.
InputConfig ParseDocument(const Json& root, bool& tuned) {
    if (!root.is_object()) throw ParseError{"(root)", "must be an object"};
    InputConfig config;
    tuned = root.contains("joystickDeadZone") || root.contains("mouseAxisScale") || root.contains("buttonThreshold");
    config.joystickDeadZone = ReadFloat(root, "joystickDeadZone", config.joystickDeadZone, 0.f, 0.95f);
    config.mouseAxisScale = ReadFloat(root, "mouseAxisScale", config.mouseAxisScale, 0.f, 100.f);
    config.buttonThreshold = ReadFloat(root, "buttonThreshold", config.buttonThreshold, 0.01f, 1.f);

    if (root.contains("actions")) {
        const Json& actions = ReadArray(root, "actions", "");
        for (size_t i = 0; i < actions.size(); ++i) {
            std::string path = Str("actions[", i, "]");
            const Json& entry = actions[i];
            if (!entry.is_object()) throw ParseError{path, "must be an object"};
            InputActionDef action;
            action.name = ReadString(entry, "name", path);
            std::string type = entry.contains("type") ? ReadString(entry, "type", path) : "Button";
            if (EqualsIgnoreCase(type, "Button"))
                action.type = InputActionType::Button;
            else if (EqualsIgnoreCase(type, "Axis"))
                action.type = InputActionType::Axis;
            else
                throw ParseError{path + ".type", Str("unknown action type \"", type, "\" (Button or Axis)")};
            if (entry.contains("positiveName")) action.positiveName = ReadString(entry, "positiveName", path);
            if (entry.contains("negativeName")) action.negativeName = ReadString(entry, "negativeName", path);
            if (config.FindAction(action.name) >= 0)
                throw ParseError{path + ".name", Str("action \"", action.name, "\" defined twice")};
            config.actions.push_back(std::move(action));
        }
    }
    if (root.contains("categories")) {
        const Json& categories = ReadArray(root, "categories", "");
        for (size_t i = 0; i < categories.size(); ++i) {
            std::string path = Str("categories[", i, "]");
            const Json& entry = categories[i];
            if (!entry.is_object()) throw ParseError{path, "must be an object"};
            InputCategoryDef category;
            category.name = ReadString(entry, "name", path);
            category.enabledAtStart = ReadBool(entry, "enabledAtStart", path, false);
            if (config.FindCategory(category.name) >= 0)
                throw ParseError{path + ".name", Str("category \"", category.name, "\" defined twice")};
            config.categories.push_back(std::move(category));
        }
    }
    if (root.contains("maps")) {
        const Json& maps = ReadArray(root, "maps", "");
        for (size_t i = 0; i < maps.size(); ++i) {
            std::string path = Str("maps[", i, "]");
            const Json& entry = maps[i];
            if (!entry.is_object()) throw ParseError{path, "must be an object"};
            InputMapDef map;
            map.category = ReadString(entry, "category", path);
            map.controller = ReadController(entry, path);
            const Json& bindings = ReadArray(entry, "bindings", path);
            for (size_t b = 0; b < bindings.size(); ++b) {
                std::string bindingPath = Str(path, ".bindings[", b, "]");
                const Json& item = bindings[b];
                if (!item.is_object()) throw ParseError{bindingPath, "must be an object"};
                InputBinding binding;
                binding.element = ReadString(item, "element", bindingPath);
                ResolveElement(binding, map.controller, bindingPath + ".element");
                std::string actionName = ReadString(item, "action", bindingPath);
                binding.action = config.FindAction(actionName);
                // An action of another file is resolved when the files are merged.
                if (binding.action < 0) binding.element += std::string(1, '\0') + actionName;
                if (item.contains("direction")) {
                    std::string direction = ReadString(item, "direction", bindingPath);
                    if (EqualsIgnoreCase(direction, "Negative"))
                        binding.negative = true;
                    else if (!EqualsIgnoreCase(direction, "Positive"))
                        throw ParseError{bindingPath + ".direction",
                                         Str("unknown direction \"", direction, "\" (Positive or Negative)")};
                }
                binding.invert = ReadBool(item, "invert", bindingPath, false);
                map.bindings.push_back(std::move(binding));
            }
            config.maps.push_back(std::move(map));
        }
    }
    return config;
}

// Bindings to actions that were not yet known carry the action name after a zero byte.
bool ResolvePendingActions(InputConfig& config, std::string_view fileName, std::string& error) {
    for (size_t m = 0; m < config.maps.size(); ++m) {
        InputMapDef& map = config.maps[m];
        for (size_t b = 0; b < map.bindings.size(); ++b) {
            InputBinding& binding = map.bindings[b];
            if (binding.action >= 0) continue;
            size_t split = binding.element.find('\0');
            std::string actionName = binding.element.substr(split + 1);
            binding.element.resize(split);
            binding.action = config.FindAction(actionName);
            if (binding.action < 0) {
                error = Str(fileName, ": maps[", m, "].bindings[", b, "].action: unknown action \"", actionName, "\"");
                return false;
            }
        }
        if (config.FindCategory(map.category) < 0) {
            error = Str(fileName, ": maps[", m, "].category: unknown category \"", map.category, "\"");
            return false;
        }
    }
    return true;
}

} // namespace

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
    InputConfig merged = *this;
    for (const InputActionDef& action : other.actions) {
        if (merged.FindAction(action.name) >= 0) {
            error = Str(fileName, ": actions: action \"", action.name, "\" is already defined");
            return false;
        }
        merged.actions.push_back(action);
    }
    for (const InputCategoryDef& category : other.categories) {
        if (merged.FindCategory(category.name) >= 0) {
            error = Str(fileName, ": categories: category \"", category.name, "\" is already defined");
            return false;
        }
        merged.categories.push_back(category);
    }
    for (size_t m = 0; m < other.maps.size(); ++m) {
        InputMapDef map = other.maps[m];
        for (const InputMapDef& existing : merged.maps)
            if (existing.category == map.category && existing.controller == map.controller) {
                error = Str(fileName, ": maps[", m, "]: a ", ControllerTypeName(map.controller), " map of category \"",
                            map.category, "\" is already defined");
                return false;
            }
        // Indices of `other` point into its own action list; re-point them by name.
        for (InputBinding& binding : map.bindings)
            if (binding.action >= 0)
                binding.action = merged.FindAction(other.actions[static_cast<size_t>(binding.action)].name);
        merged.maps.push_back(std::move(map));
    }
    if (!ResolvePendingActions(merged, fileName, error)) return false;
    *this = std::move(merged);
    return true;
}

bool InputConfig::Parse(std::string_view text, std::string_view fileName, InputConfig& out, std::string& error) {
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        error = Str(fileName, ": not valid JSON: ", e.what());
        return false;
    }
    InputConfig parsed;
    bool tuned = false;
    try {
        parsed = ParseDocument(root, tuned);
    } catch (const ParseError& e) {
        error = Str(fileName, ": ", e.key, ": ", e.problem);
        return false;
    } catch (const Json::exception& e) {
        error = Str(fileName, ": ", e.what());
        return false;
    }
    if (!ResolvePendingActions(parsed, fileName, error)) return false;
    out = std::move(parsed);
    return true;
}

bool InputConfig::LoadFile(const std::string& path, InputConfig& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = Str(path, ": cannot be opened");
        return false;
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    return Parse(buffer.str(), path, out, error);
}

bool InputConfig::LoadDirectory(const std::string& folder, InputConfig& out, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = Str(folder, ": not a folder");
        return false;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > 11 && name.ends_with(".input.json")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        error = Str(folder, ": no *.input.json files");
        return false;
    }
    // Later files may bind actions of earlier ones, so parse each with the merged actions known.
    InputConfig merged;
    for (const fs::path& path : files) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            error = Str(path.string(), ": cannot be opened");
            return false;
        }
        std::stringstream buffer;
        buffer << file.rdbuf();
        Json root;
        try {
            root = Json::parse(buffer.str());
        } catch (const Json::parse_error& e) {
            error = Str(path.string(), ": not valid JSON: ", e.what());
            return false;
        }
        InputConfig part;
        bool tuned = false;
        try {
            part = ParseDocument(root, tuned);
        } catch (const ParseError& e) {
            error = Str(path.string(), ": ", e.key, ": ", e.problem);
            return false;
        } catch (const Json::exception& e) {
            error = Str(path.string(), ": ", e.what());
            return false;
        }
        if (!merged.Merge(part, path.string(), error)) return false;
        if (tuned) {
            merged.joystickDeadZone = part.joystickDeadZone;
            merged.mouseAxisScale = part.mouseAxisScale;
            merged.buttonThreshold = part.buttonThreshold;
        }
    }
    out = std::move(merged);
    return true;
}

} // namespace nh
