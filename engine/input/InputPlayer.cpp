/*
 * Turns the element values of a player's keyboard, mouse, joysticks and custom controller into
 * named action states and calls the handlers attached to those actions. Bindings sit in
 * per-controller maps copied from the configuration, and joystick maps are also kept as templates
 * that each new connection clones. UpdateActions has to run before DispatchHandlers in a frame,
 * because handlers and getters read the states it writes and button edges come from comparing with
 * the previous update. The same maps feed the prompt lookup, the invert settings and the JSON that
 * is saved and loaded.
 */
#include "engine/input/InputPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/data/DataReader.h"
#include "engine/input/InputElements.h"
#include "engine/input/InputSystem.h"

namespace nh {

// The system is held by reference and must outlive the player. Its configuration is read right
// here, in the constructor.
InputPlayer::InputPlayer(InputSystem& system, int id) : system_(system), id_(id) { ResetFromConfig(); }

void InputPlayer::ResetFromConfig() {
    const InputConfig& config = system_.config_;
    // Entry i of actions_ belongs to config.actions[i]; bindings, handlers and serialization all
    // use that shared index, so the two lists must stay parallel.
    actions_.assign(config.actions.size(), ActionState{});
    actionIndex_.clear();
    // emplace keeps the existing entry, so if two actions share a name the first one answers to
    // it.
    for (size_t i = 0; i < config.actions.size(); ++i)
        actionIndex_.emplace(config.actions[i].name, static_cast<int>(i));
    maps_.clear();
    joystickTemplate_.clear();
    for (const InputMapDef& def : config.maps) {
        int category = config.FindCategory(def.category);
        ControllerMap map{category, def.controller, 0, config.categories[static_cast<size_t>(category)].enabledAtStart,
                          def.bindings};
        // Joystick maps wait in the template under id -1 until a device connects. The other
        // controller types have one device each, id 0, so their maps take effect at once.
        if (def.controller == ControllerType::Joystick) {
            map.controllerId = -1;
            joystickTemplate_.push_back(std::move(map));
        } else {
            maps_.push_back(std::move(map));
        }
    }
}

void InputPlayer::OnJoystickConnected(int joystickId) {
    // A second report of the same id is dropped; otherwise its maps would be added twice and
    // prompts would list each element twice.
    if (std::find(joysticks_.begin(), joysticks_.end(), joystickId) != joysticks_.end()) return;
    joysticks_.push_back(joystickId);
    // The loop variable is a copy, so every joystick owns its enabled and invert flags. They start
    // from the template's present state, which includes changes made by SetMapsEnabled and
    // SetAxisInvert since the reset.
    for (ControllerMap map : joystickTemplate_) {
        map.controllerId = joystickId;
        maps_.push_back(std::move(map));
    }
}

// Drops the id together with its map copies, so anything set on those copies alone is gone and a
// reconnect begins from the template again. An unknown id changes nothing.
void InputPlayer::OnJoystickDisconnected(int joystickId) {
    joysticks_.erase(std::remove(joysticks_.begin(), joysticks_.end(), joystickId), joysticks_.end());
    maps_.erase(std::remove_if(maps_.begin(), maps_.end(),
                               [&](const ControllerMap& m) {
                                   // The type must be compared too: keyboard, mouse and custom
                                   // maps carry id 0, and a joystick numbered 0 would otherwise
                                   // take them along.
                                   return m.controller == ControllerType::Joystick && m.controllerId == joystickId;
                               }),
                maps_.end());
}

// Gives -1 for an unknown name. The insert into warnedNames_ succeeds the first time only, which
// keeps a getter polled every frame from flooding the log; the set is mutable so const getters can
// use it.
int InputPlayer::ActionIndex(std::string_view action) const {
    auto it = actionIndex_.find(action);
    if (it != actionIndex_.end()) return it->second;
    if (warnedNames_.insert(std::string(action)).second) Log::Warning("Input: unknown action \"", action, "\"");
    return -1;
}

int InputPlayer::CategoryIndex(std::string_view category) const {
    int index = system_.config_.FindCategory(category);
    // Actions and categories share warnedNames_, and the prefix stops a warning about one from
    // silencing a warning about the other with the same name.
    if (index < 0 && warnedNames_.insert("category:" + std::string(category)).second)
        Log::Warning("Input: unknown map category \"", category, "\"");
    return index;
}

// The pointer leads into actions_ and holds until ResetFromConfig refills that vector. It is null
// for an unknown action, which the getters below read as idle.
const InputPlayer::ActionState* InputPlayer::StateOf(std::string_view action) const {
    int index = ActionIndex(action);
    return index < 0 ? nullptr : &actions_[static_cast<size_t>(index)];
}

// Searches the index directly instead of through ActionIndex, so asking about an action that may
// not exist logs nothing.
bool InputPlayer::HasAction(std::string_view action) const { return actionIndex_.find(action) != actionIndex_.end(); }

bool InputPlayer::GetButton(std::string_view action) const {
    const ActionState* s = StateOf(action);
    return s && s->button;
}
// True for the single update in which the state flips. With a threshold of 0.5 and values 0, 0.8,
// 0.8 over three frames, only the second frame reports it.
bool InputPlayer::GetButtonDown(std::string_view action) const {
    const ActionState* s = StateOf(action);
    return s && s->button && !s->buttonPrev;
}
bool InputPlayer::GetButtonUp(std::string_view action) const {
    const ActionState* s = StateOf(action);
    return s && !s->button && s->buttonPrev;
}
// The negative direction has its own pair of flags, so one axis action can act as two buttons,
// such as left and right.
bool InputPlayer::GetNegativeButton(std::string_view action) const {
    const ActionState* s = StateOf(action);
    return s && s->negative;
}
bool InputPlayer::GetNegativeButtonDown(std::string_view action) const {
    const ActionState* s = StateOf(action);
    return s && s->negative && !s->negativePrev;
}
bool InputPlayer::GetNegativeButtonUp(std::string_view action) const {
    const ActionState* s = StateOf(action);
    return s && !s->negative && s->negativePrev;
}
float InputPlayer::GetAxis(std::string_view action) const {
    const ActionState* s = StateOf(action);
    return s ? s->value : 0.f;
}
float InputPlayer::GetAxisRaw(std::string_view action) const {
    const ActionState* s = StateOf(action);
    return s ? s->raw : 0.f;
}

// Recomputes all action states from the devices' current values. It should run once per frame: a
// second run would copy the new state into the previous one and wipe out the edges before anyone
// saw them.
void InputPlayer::UpdateActions() {
    const size_t count = actions_.size();
    std::vector<float> best(count, 0.f), bestRaw(count, 0.f);
    std::vector<float> positive(count), negative(count), positiveRaw(count), negativeRaw(count);

    // Within one controller the strongest push each way wins and opposite pushes cancel (W and S
    // together stand still); across controllers the strongest result wins.
    auto gather = [&](ControllerType type, int controllerId) {
        // The four scratch arrays are shared by all gather calls and must start at zero, or one
        // controller's pushes would leak into the next one's sums.
        std::fill(positive.begin(), positive.end(), 0.f);
        std::fill(negative.begin(), negative.end(), 0.f);
        std::fill(positiveRaw.begin(), positiveRaw.end(), 0.f);
        std::fill(negativeRaw.begin(), negativeRaw.end(), 0.f);
        for (const ControllerMap& map : maps_) {
            if (!map.enabled || map.controller != type || map.controllerId != controllerId) continue;
            for (const InputBinding& binding : map.bindings) {
                const auto a = static_cast<size_t>(binding.action);
                // Two set flags cancel out: an inverted binding on the negative side counts as
                // positive, since -1 times -1 is 1.
                float sign = (binding.negative ? -1.f : 1.f) * (binding.invert ? -1.f : 1.f);
                float value = sign * system_.ElementValue(type, controllerId, binding, false);
                float raw = sign * system_.ElementValue(type, controllerId, binding, true);
                // Taking the extremes instead of adding keeps two keys for the same direction at 1
                // rather than 2. Zero is the starting point, so a positive value never touches the
                // negative side.
                positive[a] = std::max(positive[a], value);
                negative[a] = std::min(negative[a], value);
                positiveRaw[a] = std::max(positiveRaw[a], raw);
                negativeRaw[a] = std::min(negativeRaw[a], raw);
            }
        }
        for (size_t a = 0; a < count; ++a) {
            // With W at 1 and S at -1 this gives 0; a push of 1 against one of -0.4 leaves 0.6.
            float value = positive[a] + negative[a];
            float raw = positiveRaw[a] + negativeRaw[a];
            // Mouse motion is a distance moved, not a deflection with a maximum, so clamping it
            // would cut off fast movement.
            if (type != ControllerType::Mouse) {
                value = std::clamp(value, -1.f, 1.f);
                raw = std::clamp(raw, -1.f, 1.f);
            }
            // The strict comparison leaves ties with the controller gathered first: a keyboard at
            // -1 beats a stick at +1. Value and raw are judged separately and may come from
            // different controllers.
            if (std::fabs(value) > std::fabs(best[a])) best[a] = value;
            if (std::fabs(raw) > std::fabs(bestRaw[a])) bestRaw[a] = raw;
        }
    };
    // A device counts only if the player owns it and the system has it switched on. A skipped
    // device adds nothing, so a button held on it alone reads as released in this update.
    if (hasKeyboard_ && system_.keyboardEnabled_) gather(ControllerType::Keyboard, 0);
    if (hasMouse_ && system_.mouseEnabled_) gather(ControllerType::Mouse, 0);
    if (system_.joysticksEnabled_)
        for (int joystick : joysticks_) gather(ControllerType::Joystick, joystick);
    // The custom controller has no per-player assignment, just the system-wide switch.
    if (system_.customEnabled_) gather(ControllerType::Custom, 0);

    const float threshold = system_.config_.buttonThreshold;
    for (size_t a = 0; a < count; ++a) {
        ActionState& state = actions_[a];
        // The old flags must be saved before the new ones are written below; the edge getters and
        // Fires compare the two.
        state.buttonPrev = state.button;
        state.negativePrev = state.negative;
        state.value = best[a];
        state.raw = bestRaw[a];
        // Both flags test the filtered value, not the raw one. With a threshold of 0.5, exactly
        // 0.5 presses the button and exactly -0.5 the negative one, and a positive threshold rules
        // out both at once.
        state.button = best[a] >= threshold;
        state.negative = best[a] <= -threshold;
    }
}

bool InputPlayer::Fires(const HandlerEntry& entry, const ActionState& s) const {
    switch (entry.type) {
    case InputActionEventType::ButtonJustPressed: return s.button && !s.buttonPrev;
    case InputActionEventType::ButtonJustReleased: return !s.button && s.buttonPrev;
    case InputActionEventType::ButtonPressed: return s.button;
    case InputActionEventType::NegativeButtonJustPressed: return s.negative && !s.negativePrev;
    case InputActionEventType::NegativeButtonJustReleased: return !s.negative && s.negativePrev;
    case InputActionEventType::NegativeButtonPressed: return s.negative;
    // Tests the filtered value, so stick movement that the dead zone reduces to zero does not
    // count as active.
    case InputActionEventType::AxisActive: return s.value != 0;
    case InputActionEventType::Update: return true;
    }
    return false;
}

void InputPlayer::DispatchHandlers() {
    dispatching_ = true;
    // The count is fixed before the first call, which is what makes a handler added during the
    // loop wait for the next frame. Entries are reached by index because adding one can reallocate
    // the vector and break iterators.
    const size_t count = handlers_.size();
    for (size_t i = 0; i < count; ++i) {
        // A handler registered for an unknown action has index -1 and is passed over, even if its
        // type is Update.
        if (handlers_[i].removed || handlers_[i].action < 0) continue;
        const auto a = static_cast<size_t>(handlers_[i].action);
        const ActionState& s = actions_[a];
        if (!Fires(handlers_[i], s)) continue;
        InputActionEventData data;
        // A view into the configuration's string, not a copy; a handler that wants to keep the
        // name should store its own string.
        data.actionName = system_.config_.actions[a].name;
        data.actionId = handlers_[i].action;
        data.playerId = id_;
        data.eventType = handlers_[i].type;
        data.axis = s.value;
        data.axisRaw = s.raw;
        data.negative = data.eventType == InputActionEventType::NegativeButtonJustPressed ||
                        data.eventType == InputActionEventType::NegativeButtonJustReleased ||
                        data.eventType == InputActionEventType::NegativeButtonPressed;
        data.button = s.button;
        data.buttonDown = s.button && !s.buttonPrev;
        data.buttonUp = !s.button && s.buttonPrev;
        data.negativeButton = s.negative;
        data.negativeButtonDown = s.negative && !s.negativePrev;
        data.negativeButtonUp = !s.negative && s.negativePrev;
        // Held by value: the handler may add handlers (moving the list) or remove itself.
        std::shared_ptr<Handler> run = handlers_[i].run;
        (*run)(data);
    }
    // Removal requests made during the loop only set a mark, so the marked entries are swept out
    // here, once no index into the list is in use.
    dispatching_ = false;
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [](const HandlerEntry& h) { return h.removed; }),
                    handlers_.end());
}

// The name is resolved to an index now, so an unknown action is logged at registration. The caller
// still gets a valid id to remove. Ids count up from 1 and are not reused after a removal.
int InputPlayer::AddInputEventHandler(Handler handler, InputActionEventType type, std::string_view action) {
    int id = nextHandlerId_++;
    handlers_.push_back({id, type, ActionIndex(action), std::make_shared<Handler>(std::move(handler))});
    return id;
}

void InputPlayer::RemoveInputEventHandler(int handlerId) {
    // Marking comes first in both cases, since a running dispatch checks the mark before each
    // call. An id that is unknown or already gone matches nothing.
    for (HandlerEntry& entry : handlers_)
        if (entry.id == handlerId) entry.removed = true;
    // Erasing during a dispatch would shift later entries under the loop's index and leave its
    // count too high, so DispatchHandlers does it afterwards in that case.
    if (!dispatching_)
        handlers_.erase(
            std::remove_if(handlers_.begin(), handlers_.end(), [](const HandlerEntry& h) { return h.removed; }),
            handlers_.end());
}

// Counts unmarked entries instead of using the list's size, because handlers removed during a
// dispatch stay in the list until it ends.
size_t InputPlayer::handlerCount() const {
    return static_cast<size_t>(
        std::count_if(handlers_.begin(), handlers_.end(), [](const HandlerEntry& h) { return !h.removed; }));
}

void InputPlayer::SetMapsEnabled(bool enabled, std::string_view category) {
    int c = CategoryIndex(category);
    if (c < 0) return;
    for (ControllerMap& map : maps_)
        if (map.category == c) map.enabled = enabled;
    // The template follows along so that a joystick connected later starts with the same
    // categories on as those already present.
    for (ControllerMap& map : joystickTemplate_)
        if (map.category == c) map.enabled = enabled;
}

void InputPlayer::SetMapsEnabled(bool enabled, ControllerType type, std::string_view category) {
    int c = CategoryIndex(category);
    if (c < 0) return;
    for (ControllerMap& map : maps_)
        if (map.category == c && map.controller == type) map.enabled = enabled;
    // Everything in the template is a joystick map, so the category alone decides inside the loop.
    if (type == ControllerType::Joystick)
        for (ControllerMap& map : joystickTemplate_)
            if (map.category == c) map.enabled = enabled;
}

// Touches one controller's maps and leaves the template alone: the setting lasts until that
// joystick disconnects and does not pass to others.
void InputPlayer::SetMapsEnabled(bool enabled, ControllerType type, int controllerId, std::string_view category) {
    int c = CategoryIndex(category);
    if (c < 0) return;
    for (ControllerMap& map : maps_)
        if (map.category == c && map.controller == type && map.controllerId == controllerId) map.enabled = enabled;
}

void InputPlayer::SetAllMapsEnabled(bool enabled) {
    for (ControllerMap& map : maps_) map.enabled = enabled;
    for (ControllerMap& map : joystickTemplate_) map.enabled = enabled;
}

bool InputPlayer::IsMapEnabled(ControllerType type, int controllerId, std::string_view category) const {
    int c = system_.config_.FindCategory(category);
    // Id -1 with the joystick type asks what a newly connected joystick would get. An unknown
    // category gives false without a log entry, as this bypasses CategoryIndex.
    const auto& list = controllerId < 0 ? joystickTemplate_ : maps_;
    for (const ControllerMap& map : list)
        if (map.category == c && map.controller == type && map.controllerId == controllerId) return map.enabled;
    return false;
}

// Looks at the player's assignments but not at the system's enabled switches, so prompts can still
// name the keys of a keyboard that is switched off for now.
std::vector<BoundElement> InputPlayer::ElementMapsWithAction(std::string_view action, bool skipDisabledMaps) const {
    std::vector<BoundElement> found;
    int a = ActionIndex(action);
    if (a < 0) return found;
    auto collect = [&](ControllerType type, int controllerId) {
        // Stays at Xbox labels if the system does not know the joystick.
        JoystickStyle style = JoystickStyle::Xbox;
        if (type == ControllerType::Joystick)
            if (const auto* joystick = system_.FindJoystick(controllerId)) style = joystick->info.style;
        for (const ControllerMap& map : maps_) {
            if (map.controller != type || map.controllerId != controllerId) continue;
            if (skipDisabledMaps && !map.enabled) continue;
            for (const InputBinding& binding : map.bindings) {
                if (binding.action != a) continue;
                BoundElement element;
                // Joystick labels are derived from the index and the pad's style, so a binding
                // written as "A" shows as "Cross Button" on a PlayStation pad. Other controllers
                // show the name stored in the binding.
                element.elementIdentifierName =
                    type == ControllerType::Joystick
                        ? InputElements::GamepadElementName(static_cast<GamepadElement>(binding.elementIndex), style)
                        : binding.element;
                element.controllerType = type;
                element.controllerId = controllerId;
                element.category = system_.config_.categories[static_cast<size_t>(map.category)].name;
                element.negative = binding.negative;
                element.invert = binding.invert;
                element.mapEnabled = map.enabled;
                found.push_back(std::move(element));
            }
        }
    };
    if (hasKeyboard_) collect(ControllerType::Keyboard, 0);
    if (hasMouse_) collect(ControllerType::Mouse, 0);
    for (int joystick : joysticks_) collect(ControllerType::Joystick, joystick);
    collect(ControllerType::Custom, 0);
    return found;
}

namespace {

bool Binds(const ControllerMap& map, int action) {
    return std::any_of(map.bindings.begin(), map.bindings.end(),
                       [&](const InputBinding& b) { return b.action == action; });
}

// Flips all bindings of the action together. With W positive and S negative, inverting just one
// would make both keys push the same way.
void SetInvertIn(ControllerMap& map, int action, bool invert) {
    for (InputBinding& binding : map.bindings)
        if (binding.action == action) binding.invert = invert;
}

} // namespace

void InputPlayer::SetAxisInvert(ControllerType type, std::string_view action, bool invert) {
    int a = ActionIndex(action);
    if (a < 0) return;
    // Every map of the type, not only the first: the look axis is bound again in photo mode, dialogue
    // and the swapped categories, and the player's setting must hold in all of them.
    for (auto* list : {&maps_, &joystickTemplate_})
        for (ControllerMap& map : *list)
            if (map.controller == type) SetInvertIn(map, a, invert);
}

void InputPlayer::SetAxisInvert(ControllerType type, std::string_view category, std::string_view action, bool invert) {
    // Both lookups run before the test, so two unknown names are both logged.
    int a = ActionIndex(action);
    int c = CategoryIndex(category);
    if (a < 0 || c < 0) return;
    for (auto* list : {&maps_, &joystickTemplate_})
        for (ControllerMap& map : *list)
            if (map.controller == type && map.category == c) SetInvertIn(map, a, invert);
}

bool InputPlayer::GetAxisInvert(ControllerType type, std::string_view action) const {
    int a = ActionIndex(action);
    if (a < 0) return false;
    // Joysticks are read from the template, which gives an answer even with none connected;
    // SetAxisInvert writes the template and the live copies alike.
    const auto& list = type == ControllerType::Joystick ? joystickTemplate_ : maps_;
    for (const ControllerMap& map : list)
        if (map.controller == type && Binds(map, a))
            for (const InputBinding& binding : map.bindings)
                if (binding.action == a) return binding.invert;
    return false;
}

void InputPlayer::SetVibration(int motor, float level, float durationSeconds) {
    if (motor < 0 || motor > 3) {
        Log::Warning("Input: no rumble motor ", motor, " (0-3)");
        return;
    }
    if (!(durationSeconds > 0)) return; // a pulse of no length (or NaN) rumbles nothing
    // The duration becomes an end time on the system's clock: half a second requested at 10.0 ends
    // at 10.5. Without a joystick the call does nothing.
    for (int joystick : joysticks_) system_.SetMotor(joystick, motor, level, system_.now_ + durationSeconds);
}

void InputPlayer::SetVibration(int motor, float level) {
    if (motor < 0 || motor > 3) {
        Log::Warning("Input: no rumble motor ", motor, " (0-3)");
        return;
    }
    // An infinite end time is never reached by the clock, so the motor runs until something else
    // changes it.
    for (int joystick : joysticks_) system_.SetMotor(joystick, motor, level, std::numeric_limits<double>::infinity());
}

void InputPlayer::StopVibration() {
    for (int joystick : joysticks_) system_.StopMotors(joystick);
}

// User data ------------------------------------------------------------------------------------

namespace {

const ControllerType SavedTypes[] = {ControllerType::Keyboard, ControllerType::Mouse, ControllerType::Joystick,
                                     ControllerType::Custom};

// Saving and loading both build their keys here, so they cannot drift apart. Prefix "Input.",
// player 0 and the keyboard give "Input.Player0.KeyboardMaps".
std::string MapsKey(std::string_view prefix, int player, ControllerType type) {
    return Str(prefix, "Player", player, ".", ControllerTypeName(type), "Maps");
}

} // namespace

// Writes action, category and element names rather than indices, so stored maps survive a
// reordering of the configuration or the name tables. Enabled flags are left out, being game state
// rather than a user setting. A type without maps yields an empty list.
std::string InputPlayer::SerializeMaps(ControllerType type) const {
    const InputConfig& config = system_.config_;
    nlohmann::json list = nlohmann::json::array();
    // Each connected joystick holds a copy of the same maps, so reading maps_ would store them
    // once per device, and not at all with none connected.
    const auto& source = type == ControllerType::Joystick ? joystickTemplate_ : maps_;
    for (const ControllerMap& map : source) {
        if (map.controller != type) continue;
        nlohmann::json bindings = nlohmann::json::array();
        for (const InputBinding& binding : map.bindings)
            bindings.push_back({{"element", binding.element},
                                {"action", config.actions[static_cast<size_t>(binding.action)].name},
                                {"negative", binding.negative},
                                {"invert", binding.invert}});
        list.push_back(
            {{"category", config.categories[static_cast<size_t>(map.category)].name}, {"bindings", bindings}});
    }
    return list.dump();
}

void InputPlayer::SaveUserData(KeyValueSink& sink, std::string_view prefix) const {
    for (ControllerType type : SavedTypes) sink.SetString(MapsKey(prefix, id_, type), SerializeMaps(type));
    nlohmann::json joysticks = nlohmann::json::array();
    // A joystick the system no longer knows has no name to store and is left out.
    for (int joystick : joysticks_)
        if (const auto* state = system_.FindJoystick(joystick)) joysticks.push_back(state->info.name);
    nlohmann::json assignments{{"keyboard", hasKeyboard_}, {"mouse", hasMouse_}, {"joysticks", joysticks}};
    sink.SetString(Str(prefix, "Player", id_, ".Assignments"), assignments.dump());
}

// Lays saved bindings over the configured maps. Each controller type is handled on its own, so a
// broken mouse entry does not stop the keyboard's from loading. The result is false if any stored
// entry was rejected; absent keys do not count as failures.
bool InputPlayer::LoadUserData(const KeyValueSink& sink, std::string_view prefix) {
    const InputConfig& config = system_.config_;
    bool ok = true;
    for (ControllerType type : SavedTypes) {
        std::string key = MapsKey(prefix, id_, type);
        std::optional<std::string> text = sink.GetString(key);
        if (!text) continue;
        // Parsed in full before anything is applied, so a bad entry leaves the maps as they were.
        std::vector<std::pair<int, std::vector<InputBinding>>> parsed;
        std::string problem;
        try {
            nlohmann::json list;
            DataError parseProblem;
            if (!ParseDataJson(*text, {}, list, parseProblem))
                throw std::runtime_error(parseProblem.key.empty() ? parseProblem.message
                                                                  : Str(parseProblem.key, ": ", parseProblem.message));
            if (!list.is_array()) throw std::runtime_error("must be a list");
            // The binding loop's break leaves just that inner loop, so this condition is what ends
            // the outer one. The half-read entry it leaves in parsed does no harm, because nothing
            // is applied once problem is set.
            for (size_t m = 0; m < list.size() && problem.empty(); ++m) {
                const nlohmann::json& entry = list[m];
                int category = entry.is_object() && entry.contains("category") && entry["category"].is_string()
                                   ? config.FindCategory(entry["category"].get<std::string>())
                                   : -1;
                if (category < 0 || !entry.contains("bindings") || !entry["bindings"].is_array()) {
                    problem = Str("[", m, "]: needs a known category and a list of bindings");
                    break;
                }
                std::vector<InputBinding> bindings;
                for (size_t b = 0; b < entry["bindings"].size(); ++b) {
                    const nlohmann::json& item = entry["bindings"][b];
                    InputBinding binding;
                    if (!item.is_object() || !item.contains("element") || !item["element"].is_string() ||
                        !item.contains("action") || !item["action"].is_string()) {
                        problem = Str("[", m, "].bindings[", b, "]: needs an element and an action");
                        break;
                    }
                    binding.element = item["element"].get<std::string>();
                    binding.action = config.FindAction(item["action"].get<std::string>());
                    // An absent flag means false, but one of the wrong type, such as a string,
                    // makes value() throw, and the handler below then rejects the whole key.
                    binding.negative = item.value("negative", false);
                    binding.invert = item.value("invert", false);
                    std::optional<int> index;
                    switch (type) {
                    case ControllerType::Keyboard: index = InputElements::FindKey(binding.element); break;
                    case ControllerType::Mouse:
                        if (auto e = InputElements::FindMouseElement(binding.element)) index = static_cast<int>(*e);
                        break;
                    case ControllerType::Joystick:
                        if (auto e = InputElements::FindGamepadElement(binding.element)) index = static_cast<int>(*e);
                        break;
                    // Custom elements have no name table, so any name is accepted and the index is
                    // -1.
                    case ControllerType::Custom: index = -1; break;
                    }
                    // A negative action must not get through: UpdateActions uses it as an array
                    // index without checking.
                    if (!index || binding.action < 0) {
                        problem = Str("[", m, "].bindings[", b, "]: unknown element or action");
                        break;
                    }
                    binding.elementIndex = *index;
                    bindings.push_back(std::move(binding));
                }
                parsed.emplace_back(category, std::move(bindings));
            }
        } catch (const std::exception& e) {
            // Parse errors and type errors raised by the JSON library end up in the same message
            // path as the explicit checks.
            problem = e.what();
        }
        if (!problem.empty()) {
            Log::Error(sink.Describe(), ": ", key, ": ", problem, "; keeping the configured maps");
            ok = false;
            continue;
        }
        // Replaces the bindings in the template and in every connected joystick's copy, leaving
        // enabled flags as they are. Categories not in the saved list keep their configured
        // bindings, and an empty saved list clears a map.
        for (auto& [category, bindings] : parsed) {
            for (auto* list : {&maps_, &joystickTemplate_})
                for (ControllerMap& map : *list)
                    if (map.controller == type && map.category == category) map.bindings = bindings;
        }
    }
    std::string key = Str(prefix, "Player", id_, ".Assignments");
    if (std::optional<std::string> text = sink.GetString(key)) {
        nlohmann::json assignments;
        DataError ignored;
        // A null value is not an object, so unreadable text fails the flag lookup and takes the
        // same error path as missing flags.
        if (!ParseDataJson(*text, {}, assignments, ignored)) assignments = nullptr;
        auto flag = [&](const char* name) -> const nlohmann::json* {
            if (!assignments.is_object()) return nullptr;
            auto it = assignments.find(name);
            return it != assignments.end() && it->is_boolean() ? &*it : nullptr;
        };
        // Both flags must be present and boolean before either is applied, so the assignment is
        // never half updated.
        if (flag("keyboard") && flag("mouse")) {
            hasKeyboard_ = flag("keyboard")->get<bool>();
            hasMouse_ = flag("mouse")->get<bool>();
        } else {
            Log::Error(sink.Describe(), ": ", key, ": needs keyboard and mouse flags; keeping the assignments");
            ok = false;
        }
    }
    return ok;
}

} // namespace nh
