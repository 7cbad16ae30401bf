/*
 * Turns an animator state's progress into messages, and registers the behaviours so that
 * controller data can create them by type name. For the timed ones, entering a state stores its
 * info and lets PrepareEvents fill the entry list; each update then hands the entries that are due
 * to SendEvent. The base class keeps the play-through count, while subclasses supply entries and
 * raise the message. The simpler behaviours raise theirs straight from the animator callback. The
 * factories at the end check the JSON keys before reading settings into a new object.
 */
#include "core/animation/AnimationEventTimer.h"

#include <memory>
#include <string>
#include <string_view>

#include "core/hub/Message.h"
#include "engine/data/DataReader.h"

// Starts a visit at the first play-through with all entries armed. The state is copied because
// SendEvent gets only an index and subclasses need the tag hash later. PrepareEvents runs last, so
// a subclass that replaces the list must supply entries whose Invoked is false.
void AnimationEventTimer::OnStateEnter(nh::Animator&, const nh::AnimatorStateInfo& state, int) {
    info = state;
    count = 1;
    for (EventTime& entry : eventsTimed) entry.Invoked = false;
    PrepareEvents();
}

void AnimationEventTimer::OnStateUpdate(nh::Animator&, const nh::AnimatorStateInfo& state, int) {
    const float t = state.normalizedTime;
    time = t;
    // SendEvent may not touch `eventsTimed`; index by position so a subclass's vector stays in step.
    for (size_t i = 0; i < eventsTimed.size(); ++i) {
        EventTime& entry = eventsTimed[i];
        // Subtracting the finished play-throughs gives the time within the current one. At t = 1.3
        // with count 2 the result is 0.3, so an entry at 0.25 fires and one at 0.5 waits.
        if (!entry.Invoked && entry.NormalizedTime <= t - (count - 1)) {
            entry.Invoked = true;
            SendEvent(int(i));
        }
    }
    // Re-arming comes after the loop so that entries late in the old play-through still fire. If t
    // goes from 0.85 to 1.05, an entry at 0.9 is sent first, and only then does count become 2 and
    // the flags clear. Doing this first would compare 0.9 with 0.05 and lose the entry. The count
    // rises by at most one per update.
    if (t >= count) {
        count += 1;
        for (EventTime& entry : eventsTimed) entry.Invoked = false;
    }
}

void MeleeWeaponCauseDamageToggle::PrepareEvents() {
    // Copying into the base type drops Toggle but keeps the order, so an index into eventsTimed
    // also finds its entry in colliderToggles. The source entries are never marked as invoked, so
    // each visit gets armed copies.
    eventsTimed.assign(colliderToggles.begin(), colliderToggles.end());
    windowOpen_ = false;
}

void MeleeWeaponCauseDamageToggle::SendEvent(int index) {
    if (index < 0 || size_t(index) >= colliderToggles.size()) return;
    const bool toggle = colliderToggles[size_t(index)].Toggle;
    // Remembers the last value sent, which tells OnStateExit whether a closing message is still
    // owed.
    windowOpen_ = toggle;
    auto& event = Message::AnimatorStateMachineBehaviour::MeleeWeaponCauseDamageToggleEvent;
    event.Raise(info.tagHash, toggle);
}

// Sends the closing message only if the last toggle sent was true. The tag hash comes from the
// info stored on entry, so the closing message carries the same tag as the opening one. The flag
// is cleared before raising, so a listener that leads back here does not cause a second close.
void MeleeWeaponCauseDamageToggle::OnStateExit(nh::Animator&, const nh::AnimatorStateInfo&, int) {
    if (!windowOpen_) return;
    windowOpen_ = false;
    auto& event = Message::AnimatorStateMachineBehaviour::MeleeWeaponCauseDamageToggleEvent;
    event.Raise(info.tagHash, false);
}

// The single entry is rebuilt on each entry to the state, so a changed start time takes effect on
// the next visit. The base class re-arms it, so a looping state raises the swing message once per
// loop.
void MeleeWeaponSwingStarted::PrepareEvents() { eventsTimed.assign(1, EventTime{startTimeNormalized, false}); }

void MeleeWeaponSwingStarted::SendEvent(int) {
    auto& event = Message::AnimatorStateMachineBehaviour::MeleeWeaponSwingStartEvent;
    event.Raise(info.tagHash);
}

// Counting starts over with each visit; otherwise a second visit would wait for the total reached
// in the first.
void AnimationFinished::OnStateEnter(nh::Animator&, const nh::AnimatorStateInfo&, int) { count = 1; }

// With count 1, an update at 0.98 returns, and one at 1.01 raises the event and moves the target
// to 2. One update raises at most one event, so a jump over several loops is worked off over the
// following updates.
void AnimationFinished::OnStateUpdate(nh::Animator& animator, const nh::AnimatorStateInfo& state, int) {
    if (state.normalizedTime < count) return;
    count += 1;
    auto& event = Message::AnimatorStateMachineBehaviour::AnimationFinishedEvent;
    event.Raise(&animator, state);
}

void AnimationStarted::OnStateEnter(nh::Animator& animator, const nh::AnimatorStateInfo& state, int) {
    auto& event = Message::AnimatorStateMachineBehaviour::AnimationStartedEvent;
    event.Raise(&animator, state);
}

void StateExit::OnStateExit(nh::Animator& animator, const nh::AnimatorStateInfo& state, int) {
    auto& event = Message::AnimatorStateMachineBehaviour::StateExitEvent;
    event.Raise(&animator, state);
}

namespace {

// Only the time may come from data. Invoked is running state, so naming it in an entry is rejected
// as an unknown key, and it starts false here.
std::vector<AnimationEventTimer::EventTime> ReadEventTimes(const nh::JsonReader& list) {
    std::vector<AnimationEventTimer::EventTime> times;
    list.ForEach([&](size_t, const nh::JsonReader& item) {
        item.OnlyKeys({"NormalizedTime"});
        times.push_back({item["NormalizedTime"].Float(), false});
    });
    return times;
}

// Each behaviour reads its settings from the controller entry ({"type": ..., settings}); an unknown or
// wrong key is an error naming the key, and the behaviour is not attached.
template <class B>
void RegisterBehaviour(std::string type, std::initializer_list<std::string_view> keys,
                       void (*read)(B&, const nh::JsonReader&)) {
    // The factory outlives this call but the initializer list's array does not, so the views are
    // copied into a vector. The characters they point to are not copied, so the keys must be
    // string literals or live as long as the factory.
    std::vector<std::string_view> allowed(keys);
    // The entry carries its own type name beside the settings, so that key has to pass the check
    // too.
    allowed.push_back("type");
    nh::StateMachineBehaviour::Register(
        type,
        [type, allowed, read](std::string_view settings,
                              std::string& error) -> std::shared_ptr<nh::StateMachineBehaviour> {
            // A new object per call keeps counters and armed flags separate between the states
            // that use the same behaviour.
            auto behaviour = std::make_shared<B>();
            const bool ok = nh::ReadJsonDocument(
                settings, "state behaviour " + type,
                [&](const nh::JsonReader& entry) {
                    entry.ExpectObject();
                    entry.ForEachMember([&](const std::string& key, const nh::JsonReader&) {
                        bool known = false;
                        for (std::string_view name : allowed) known = known || name == key;
                        if (!known) entry.FailAt(key, "unknown key");
                    });
                    read(*behaviour, entry);
                },
                error);
            if (!ok) return nullptr;
            return behaviour;
        });
}

// The constant exists for its initializer, which runs the registrations during static
// initialization without any explicit call.
[[maybe_unused]] const bool registered = [] {
    RegisterBehaviour<AnimationEventTimer>("AnimationEventTimer", {"eventsTimed"},
                                           [](AnimationEventTimer& b, const nh::JsonReader& entry) {
                                               // The list is optional: without it the behaviour has
                                               // no entries and only counts play-throughs.
                                               if (auto list = entry.Find("eventsTimed"))
                                                   b.eventsTimed = ReadEventTimes(*list);
                                           });
    RegisterBehaviour<MeleeWeaponCauseDamageToggle>("MeleeWeaponCauseDamageToggle", {"colliderToggles"},
                                                    [](MeleeWeaponCauseDamageToggle& b, const nh::JsonReader& entry) {
                                                        if (auto list = entry.Find("colliderToggles"))
                                                            list->ForEach([&](size_t, const nh::JsonReader& item) {
                                                                item.OnlyKeys({"NormalizedTime", "Toggle"});
                                                                MeleeWeaponCauseDamageToggle::ColliderToggle toggle;
                                                                // Invoked keeps its default of false, which the copy
                                                                // made in PrepareEvents relies on.
                                                                toggle.NormalizedTime = item["NormalizedTime"].Float();
                                                                toggle.Toggle = item["Toggle"].Bool();
                                                                b.colliderToggles.push_back(toggle);
                                                            });
                                                    });
    RegisterBehaviour<MeleeWeaponSwingStarted>("MeleeWeaponSwingStarted", {"startTimeNormalized"},
                                               [](MeleeWeaponSwingStarted& b, const nh::JsonReader& entry) {
                                                   b.startTimeNormalized = entry.Float("startTimeNormalized", 0);
                                               });
    RegisterBehaviour<AnimationFinished>(
        "AnimationFinished", {"count"},
        [](AnimationFinished& b, const nh::JsonReader& entry) { b.count = entry.Float("count", 1); });
    RegisterBehaviour<AnimationStarted>(
        "AnimationStarted", {"count"},
        [](AnimationStarted& b, const nh::JsonReader& entry) { b.count = entry.Float("count", 1); });
    RegisterBehaviour<StateExit>("StateExit", {}, [](StateExit&, const nh::JsonReader&) {});
    return true;
}();

} // namespace
