/*
 * Runs tweens and sequences: values moved over time with delays, loops, eases and callbacks. A
 * handle holds just an index and a generation; the state sits in a TweenCore slot of the current
 * world's TweenManager, which two frame hooks advance. A step goes from Update to Goto, which
 * finds the loop and the fraction within it, and on to Apply, which eases the fraction and hands
 * it to a plug or to a sequence's children. A child leaves the active list when a sequence adopts
 * it, and the sequence moves it from then on. Slots are freed when no walk over the active list is
 * under way, because callbacks may kill or create tweens at almost any point.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/object/Ref.h"
#include "engine/object/World.h"

namespace nh {

// Looked up at each step by tweens without an ease of their own, so a change also affects those
// already running.
Ease Tweens::defaultEase = Ease::OutQuad;
// Copied into a tween when it is made, so a change reaches later tweens only.
LoopType Tweens::defaultLoopType = LoopType::Restart;

namespace {

// Tweens a rotation in one of two ways: between quaternions, or between raw Euler angles for
// FastBeyond360 with an Euler end. Start fills in the end points, and the other methods rely on it
// having run.
class RotationPlug final : public detail::TweenPlug {
public:
    RotationPlug(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Vector3 endEuler,
                 RotateMode mode)
        : get_(std::move(get)), set_(std::move(set)), endEuler_(endEuler), mode_(mode) {}
    RotationPlug(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end)
        : get_(std::move(get)), set_(std::move(set)), endQ_(end), byQuaternion_(true) {}

    bool Start(bool relative) override {
        startQ_ = get_();
        if (byQuaternion_) {
            if (relative) endQ_ = startQ_ * endQ_;
        } else {
            startEuler_ = startQ_.eulerAngles();
            if (relative) endEuler_ = startEuler_ + endEuler_;
            endQ_ = Quaternion::Euler(endEuler_);
        }
        // A quaternion and its negative are the same rotation, but the interpolation would take
        // the long way between them when the dot product is negative. From 0 to 270 degrees about
        // one axis the dot is about -0.71; with the sign flipped the turn is 90 degrees the other
        // way.
        if (Quaternion::Dot(startQ_, endQ_) < 0) endQ_ = {-endQ_.x, -endQ_.y, -endQ_.z, -endQ_.w};
        return true;
    }
    void Apply(float e, bool) override {
        // Interpolating the angles keeps whole turns: a change of 720 degrees really spins twice,
        // where the quaternions at both ends would be the same rotation.
        if (!byQuaternion_ && mode_ == RotateMode::FastBeyond360)
            set_(Quaternion::Euler(Vector3::LerpUnclamped(startEuler_, endEuler_, e)));
        else
            set_(Quaternion::SlerpUnclamped(startQ_, endQ_, e));
    }
    // Moves both end points on by one full change, for incremental loops: 0 to 90 degrees becomes
    // 90 to 180. In the quaternion case the change is the rotation that leads from the start to
    // the end.
    void Shift(int loops) override {
        for (int i = 0; i < loops; ++i) {
            if (!byQuaternion_ && mode_ == RotateMode::FastBeyond360) {
                const Vector3 change = endEuler_ - startEuler_;
                startEuler_ += change;
                endEuler_ += change;
            } else {
                const Quaternion change = endQ_ * Quaternion::Inverse(startQ_);
                startQ_ = endQ_;
                endQ_ = change * endQ_;
            }
        }
    }
    // In degrees, so the speed of a speed-based rotation is degrees per second.
    float Distance() const override {
        if (!byQuaternion_ && mode_ == RotateMode::FastBeyond360) return (endEuler_ - startEuler_).magnitude();
        return Quaternion::Angle(startQ_, endQ_);
    }

private:
    std::function<Quaternion()> get_;
    std::function<void(Quaternion)> set_;
    Vector3 endEuler_;
    Vector3 startEuler_;
    Quaternion startQ_;
    Quaternion endQ_;
    RotateMode mode_ = RotateMode::Fast;
    bool byQuaternion_ = false;
};

// Shakes a vector along a path of random offsets that is drawn once, in Start. Since Apply only
// reads the stored path, the result doesn't depend on the frame rate, and going back to an earlier
// position gives the earlier value again.
class ShakePlug final : public detail::TweenPlug {
public:
    ShakePlug(std::function<Vector3()> get, std::function<void(Vector3)> set, float duration, Vector3 strength,
              int vibrato, float randomness, bool fadeOut)
        : get_(std::move(get)), set_(std::move(set)), duration_(duration), strength_(strength), vibrato_(vibrato),
          randomness_(randomness), fadeOut_(fadeOut) {}

    bool Start(bool) override {
        start_ = get_();
        // Vibrato counts swings per second: 10 for 0.5 seconds gives 5. There are at least 2,
        // however short the shake.
        const int count = std::max(2, int(float(std::max(1, vibrato_)) * std::max(duration_, 0.0f)));
        points_.assign(1, Vector3::zero());
        Vector3 previous = Random::onUnitSphere();
        for (int i = 0; i < count; ++i) {
            // The cross product with a random direction gives a random axis at right angles to the
            // last swing. If the two are nearly parallel it has no usable length, and the up axis
            // is taken instead.
            Vector3 axis = Vector3::Cross(previous, Random::onUnitSphere()).normalized();
            if (axis.sqrMagnitude() < 0.5f) axis = Vector3::up();
            const float angle = Random::Range(-randomness_, randomness_);
            // Each swing goes opposite to the last one, turned by the random angle. With
            // randomness 0 the shake runs back and forth on one line.
            const Vector3 direction = (Quaternion::AngleAxis(angle, axis) * -previous).normalized();
            // With 5 swings the fade factors are 1, 0.8, 0.6, 0.4 and 0.2.
            const float fade = fadeOut_ ? 1.0f - float(i) / float(count) : 1.0f;
            points_.push_back(Vector3::Scale(direction, strength_) * fade);
            previous = direction;
        }
        // The path ends at zero as it began, so the value comes back to where it started even
        // without a fade.
        points_.push_back(Vector3::zero());
        return true;
    }
    void Apply(float e, bool snapping) override {
        const float segments = float(points_.size() - 1);
        // Clamped because Back and Elastic eases go outside 0..1, where the path has no points.
        const float f = Mathf::Clamp01(e) * segments;
        // Keeps i + 1 inside the path at the very end: 7 points make 6 segments, so at 1 `f` is 6,
        // `i` is held at 5 and the remainder of 1 gives the last point.
        const size_t i = std::min(points_.size() - 2, size_t(f));
        Vector3 v = start_ + Vector3::LerpUnclamped(points_[i], points_[i + 1], f - float(i));
        if (snapping) v = detail::TweenValueTraits<Vector3>::Snap(v);
        set_(v);
    }
    float Distance() const override { return strength_.magnitude(); }

private:
    std::function<Vector3()> get_;
    std::function<void(Vector3)> set_;
    float duration_;
    Vector3 strength_;
    int vibrato_;
    float randomness_;
    bool fadeOut_;
    Vector3 start_;
    std::vector<Vector3> points_;
};

// Takes up time without driving a value; Tween::Delay is built on it.
class NothingPlug final : public detail::TweenPlug {
public:
    bool Start(bool) override { return true; }
    void Apply(float, bool) override {}
};

// One entry on a sequence's timeline, placed in seconds from the end of the sequence's own delay.
// Entries stay in the order they were added, which is not always the order of their times.
struct SequenceItem {
    float at = 0;
    uint32_t child = 0; // 0 for a callback
    std::function<void()> callback;
};

// The whole state of one tween or sequence. Slots are reused, so this holds for a given handle
// only while the generation matches.
struct TweenCore {
    uint32_t generation = 1;
    bool used = false;
    std::unique_ptr<detail::TweenPlug> plug;
    bool isSequence = false;
    std::vector<SequenceItem> items;
    // Append places its item at `cursor` and Join at `lastStart`. `previousTime` is the timeline's
    // last applied time; -1 lies before every item, so that a callback at time 0 still counts as
    // crossed on the first step.
    float cursor = 0, lastStart = 0, previousTime = -1;

    // For a speed-based tween `duration` holds the speed until Startup turns it into seconds.
    float duration = 0, delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    float easeParam = 0;
    bool easeParamSet = false;
    EaseCurve curve;
    bool relative = false, snapping = false, unscaled = false, speedBased = false;
    TweenUpdate update = TweenUpdate::Normal;
    std::string stringId;
    int intId = 0;
    bool hasIntId = false;
    Ref<Object> target;
    // Kept apart from the Ref to tell a tween that was given no target from one whose target is
    // gone.
    bool hasTarget = false;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // Seconds since the tween was first stepped, with the delay and all loops included.
    float position = 0;
    int completedLoops = 0;
    bool started = false, complete = false, killed = false, paused = false;
    // Slot of the sequence that owns this one; 0 for a tween that stands alone.
    uint32_t parent = 0;

    // Delay plus all loops: 0.5 + 2 * 3 = 6.5 for three loops of 2 seconds. An endless tween
    // counts as one loop, so that it has a finite place in a sequence.
    float TotalLength() const { return delay + duration * float(loops < 0 ? 1 : std::max(loops, 1)); }
};

void Call(const std::function<void()>& fn) {
    if (fn) {
        auto copy = fn; // the callback may replace itself or kill its tween
        copy();
    }
}

} // namespace

// One per world: the world's tweens end with it.
class TweenManager final : public WorldService {
public:
    static TweenManager& Of(World& world) { return world.Service<TweenManager>(); }
    // Null when no world runs: a handle outliving its world reads as ended.
    static TweenManager* Find() {
        World* world = World::CurrentOrNull();
        return world ? &world->Service<TweenManager>() : nullptr;
    }

    uint32_t Allocate(std::unique_ptr<detail::TweenPlug> plug, float duration, bool sequence) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = uint32_t(slots_.size());
            slots_.push_back(std::make_unique<TweenCore>());
        }
        TweenCore& t = *slots_[index];
        // Carried over the reset. If it fell back to its first value, old handles to this slot
        // could match again.
        const uint32_t generation = t.generation;
        t = TweenCore{};
        t.generation = generation;
        t.used = true;
        t.plug = std::move(plug);
        t.duration = std::max(0.0f, duration);
        t.isSequence = sequence;
        t.loopType = Tweens::defaultLoopType;
        active_.push_back(index);
        return index;
    }

    // Turns a handle into its state, or null if it is index 0, out of range, killed or from an
    // earlier use of the slot. A tween that has completed but isn't freed yet still resolves, so
    // its handle works in completion callbacks.
    TweenCore* Resolve(uint32_t index, uint32_t generation) {
        if (index == 0 || index >= slots_.size()) return nullptr;
        TweenCore* t = slots_[index].get();
        return t->used && t->generation == generation && !t->killed ? t : nullptr;
    }
    // Does no checks: the index must belong to a slot that exists.
    TweenCore* At(uint32_t index) { return slots_[index].get(); }

    void Update(TweenUpdate kind, float dt, float unscaledDt) {
        // Holds off Compact, also for calls nested in callbacks, so that the slots and the list
        // positions in use here aren't freed half way.
        ++updating_;
        // The count is taken first: tweens that callbacks append to the list wait for the next
        // update.
        const size_t count = active_.size();
        for (size_t i = 0; i < count; ++i) {
            TweenCore& t = *slots_[active_[i]];
            if (t.killed || t.complete || t.paused || t.update != kind) continue;
            if (t.hasTarget && !t.target) {
                t.killed = true; // target destroyed: end quietly, touching nothing
                continue;
            }
            // Position grows by the step of the tween's own clock, so a paused game with scaled
            // time at zero still moves unscaled tweens.
            Goto(t, t.position + (t.unscaled ? unscaledDt : dt));
            // Completion ends a tween as well, so onKill follows onComplete.
            if (t.complete && !t.killed) {
                t.killed = true;
                Call(t.onKill);
            }
        }
        --updating_;
        if (updating_ == 0) Compact();
    }

    // Moves a tween to the absolute time `p`, its delay included. Update calls it with growing
    // times, but a sequence may send its children to any time, backwards too. The callbacks it
    // fires can kill the tween, so that is checked again after each group of them.
    void Goto(TweenCore& t, float p) {
        t.position = p;
        if (p < t.delay) {
            // A child that had started and is sent back before its delay shows its start value
            // again.
            if (t.started && t.parent) Apply(t, 0, 0.0f);
            return;
        }
        // Starting is left until the delay is over, so the start value is the one that holds at
        // that moment.
        if (!t.started && !Startup(t)) return;
        const float local = p - t.delay;
        // Read after Startup, which may have changed the duration from a speed into seconds.
        const float d = t.duration;
        bool done = false;
        int loopIndex = 0;
        float fraction = 1;
        // Without a length there is nothing to divide by: the tween lands on the end of its last
        // loop in this one step.
        if (d <= 0) {
            done = true;
            loopIndex = t.loops < 0 ? 0 : std::max(t.loops, 1) - 1;
        } else {
            const double whole = std::floor(double(local) / d);
            // The cap keeps the conversion to int within range for an endless tween with a tiny
            // duration.
            loopIndex = whole > 1e9 ? 1000000000 : int(whole);
            // Matches TotalLength, which gives an endless child one loop.
            const int loops = t.parent && t.loops < 0 ? 1 : t.loops;
            // With 3 loops of 2 seconds, 5 seconds is loop index 2 at fraction 0.5. At 6 the
            // quotient is 3, past the last loop, so the index is held at 2 with fraction 1 and the
            // tween is done.
            if (loops >= 0 && loopIndex >= std::max(loops, 1)) {
                loopIndex = std::max(loops, 1) - 1;
                done = true;
            } else {
                fraction = float((double(local) - double(loopIndex) * d) / d);
            }
        }
        if (loopIndex < t.completedLoops) {
            t.completedLoops = loopIndex; // played backwards inside a sequence
            t.previousTime = -1;
        }
        // One long step may cross several loops, and each of them gets its callback and its shift.
        while (t.completedLoops < loopIndex && !t.killed) {
            if (t.isSequence) {
                // Plays the rest of the loop to its end first; otherwise callbacks and children
                // near the end would be skipped when a step jumps over them.
                Apply(t, t.completedLoops, 1.0f);
                // The next pass begins at time zero again, and its callbacks must be able to fire
                // again. With Yoyo the timeline goes on from where it turned round.
                if (t.loopType != LoopType::Yoyo) t.previousTime = -1;
            }
            ++t.completedLoops;
            // The end points have to move before the next loop is applied, or the value would fall
            // back to the old start.
            if (t.loopType == LoopType::Incremental && t.plug) t.plug->Shift(1);
            Call(t.onStepComplete);
        }
        if (t.killed) return;
        Apply(t, loopIndex, fraction);
        if (t.killed) return;
        Call(t.onUpdate);
        if (t.killed) return;
        // A sequence keeps sending a finished child to its end; the flag stops the completion
        // callbacks from firing at each of those steps.
        if (done && !t.complete) {
            t.complete = true;
            t.completedLoops = loopIndex + 1;
            Call(t.onStepComplete);
            Call(t.onComplete);
        } else if (!done) {
            // A child sent back inside its range is live again and can complete once more, as a
            // looping sequence needs.
            t.complete = false;
        }
    }

    // Finite tweens run through their remaining loops with the callbacks of each. An endless one
    // has no last loop, so it lands on the end of the loop it is in.
    void CompleteNow(TweenCore& t) {
        if (t.complete || t.killed) return;
        if (t.loops < 0) {
            // An endless tween that hasn't begun is started first, because applying the end needs
            // the start value.
            if (!t.started) Goto(t, t.delay);
            if (t.killed) return;
            Apply(t, t.completedLoops, 1.0f);
            t.complete = true;
            Call(t.onComplete);
        } else {
            Goto(t, t.TotalLength());
        }
    }

    void Kill(TweenCore& t, bool complete) {
        if (t.killed) return;
        if (complete) CompleteNow(t);
        // Checked again because a callback run by the completion may have killed the tween
        // already, and onKill must not run twice.
        if (t.killed) return;
        // Set before the callback, so that a Kill from inside onKill returns at once.
        t.killed = true;
        Call(t.onKill);
        if (updating_ == 0) Compact();
    }

    // Runs `act` on each live entry of the active list that matches and returns how many there
    // were. Children of a sequence aren't in that list, so an id or target finds them only through
    // a sequence that carries it itself. `act` may kill: freeing waits until the walk is over.
    template <class F>
    int ForMatching(F&& match, const std::function<void(TweenCore&)>& act) {
        int n = 0;
        ++updating_;
        const size_t count = active_.size();
        for (size_t i = 0; i < count; ++i) {
            TweenCore& t = *slots_[active_[i]];
            if (t.killed || t.complete || !match(t)) continue;
            act(t);
            ++n;
        }
        --updating_;
        if (updating_ == 0) Compact();
        return n;
    }

    // A sequence counts as one, whatever it contains.
    int ActiveCount() const {
        int n = 0;
        for (uint32_t i : active_)
            if (!slots_[i]->killed && !slots_[i]->complete) ++n;
        return n;
    }

    // Erases in place to keep the order of the others, since that is the order they are updated
    // in. Does nothing for an index that isn't listed.
    void Detach(uint32_t index) {
        auto it = std::find(active_.begin(), active_.end(), index);
        if (it != active_.end()) active_.erase(it);
    }

private:
    friend class World;
    explicit TweenManager(World& world) {
        // Fills slot 0, which is never handed out, so that index 0 can mean no tween, no parent or
        // a callback item.
        slots_.push_back(std::make_unique<TweenCore>());
        world.AddHook(FramePhase::Tweens, [this] {
            const Clocks& c = World::Current().clocks();
            Update(TweenUpdate::Normal, c.deltaTime, c.unscaledDeltaTime);
        });
        // Before the simulation (physics hooks use the default order), so body moves land this step.
        world.AddHook(
            FramePhase::PhysicsSimulate,
            [this] {
                const Clocks& c = World::Current().clocks();
                // The fixed step is passed for both clocks, so the unscaled option makes no
                // difference to fixed tweens.
                Update(TweenUpdate::Fixed, c.fixedDeltaTime, c.fixedDeltaTime);
            },
            -1000);
    }

    // Runs once, at the first step past the delay; false means that the tween was killed instead.
    // The target is checked first, because the plug's Start reads the value from it.
    bool Startup(TweenCore& t) {
        if (t.hasTarget && !t.target) {
            t.killed = true;
            return false;
        }
        if (t.plug && !t.plug->Start(t.relative)) {
            t.killed = true;
            return false;
        }
        // Has to come after the plug's Start, since the distance needs both end points. A distance
        // of 10 at speed 4 lasts 2.5 seconds; a speed of zero or less makes the tween finish at
        // once.
        if (t.speedBased && t.plug) {
            const float speed = t.duration;
            t.duration = speed > 0 ? t.plug->Distance() / speed : 0.0f;
        }
        // Set before onStart, so that a callback that moves this tween doesn't start it a second
        // time.
        t.started = true;
        Call(t.onStart);
        return !t.killed;
    }

    float Eased(const TweenCore& t, float x) const {
        if (t.curve) return t.curve(x);
        // Sequences stay linear unless told otherwise, as an ease on the timeline would bend the
        // timing of all children on top of their own eases.
        Ease ease = t.ease == Ease::Unset ? (t.isSequence ? Ease::Linear : Tweens::defaultEase) : t.ease;
        if (!t.easeParamSet) return EaseValue(ease, x);
        const bool elastic = ease == Ease::InElastic || ease == Ease::OutElastic || ease == Ease::InOutElastic;
        // The one stored parameter is a period for the elastic eases and an overshoot for the
        // others.
        return elastic ? EaseValue(ease, x, 1.70158f, t.easeParam) : EaseValue(ease, x, t.easeParam);
    }

    void Apply(TweenCore& t, int loopIndex, float fraction) {
        // Odd Yoyo loops mirror the fraction before it is eased, so they retrace the curve
        // exactly: loop 1 at 0.25 gives the same value as loop 0 at 0.75.
        const bool backwards = t.loopType == LoopType::Yoyo && (loopIndex % 2) == 1;
        const float e = Eased(t, backwards ? 1.0f - fraction : fraction);
        if (t.isSequence)
            ApplySequence(t, e * t.duration);
        else if (t.plug)
            t.plug->Apply(e, t.snapping);
    }

    void ApplySequence(TweenCore& seq, float time) {
        const float previous = seq.previousTime;
        seq.previousTime = time;
        // Tweens the timeline has not reached (again, after a restart or going backwards) go back to their
        // start first, the last one first, so that where several drive one value the earliest start wins and
        // the tweens under way are applied over them.
        for (size_t i = seq.items.size(); i-- > 0;) {
            // Copied, because a callback or a child's setter may add to the sequence and move the
            // vector's storage.
            const SequenceItem item = seq.items[i];
            if (item.child == 0 || time >= item.at) continue;
            TweenCore& child = *slots_[item.child];
            // A child that hasn't started has changed nothing and has nothing to take back.
            if (child.killed || !child.started) continue;
            Goto(child, 0.0f);
            if (seq.killed) return;
        }
        for (size_t i = 0; i < seq.items.size(); ++i) {
            const SequenceItem item = seq.items[i];
            if (item.child == 0) {
                // Fires when this step crosses the item going forwards: an item at 1 fires on the
                // step from 0.9 to 1.1 and stays silent on the way back.
                if (previous < item.at && time >= item.at) Call(item.callback);
            } else {
                if (time < item.at) continue;
                TweenCore& child = *slots_[item.child];
                if (child.killed) continue;
                // The child gets its time relative to its place, held at its end once it is past.
                // Children are applied in the order they were added, so of several that drive one
                // value the last added wins.
                Goto(child, std::min(time - item.at, child.TotalLength()));
            }
            if (seq.killed) return;
        }
    }

    // Drops ended tweens from the list in one pass and keeps the order of the rest. Must not run
    // during a walk over the list, which is what `updating_` is for.
    void Compact() {
        size_t kept = 0;
        for (uint32_t index : active_) {
            TweenCore& t = *slots_[index];
            if (t.killed || t.complete)
                Free(index);
            else
                active_[kept++] = index;
        }
        active_.resize(kept);
    }

    void Free(uint32_t index) {
        TweenCore& t = *slots_[index];
        // Taken out of the slot first, so that the children can still be walked below once the
        // slot is back on the free list.
        std::vector<SequenceItem> items = std::move(t.items);
        t.used = false;
        // From here on, handles to this use of the slot no longer resolve.
        ++t.generation;
        // The plug and the callbacks are released now rather than at the next use of the slot, so
        // that whatever they captured isn't kept alive.
        t.plug.reset();
        t.curve = nullptr;
        t.onStart = t.onUpdate = t.onStepComplete = t.onComplete = t.onKill = nullptr;
        free_.push_back(index);
        // The sequence owns its children: they are no longer in the active list, so nothing else
        // would free them. The recursion covers sequences inside sequences.
        for (const SequenceItem& item : items)
            if (item.child) Free(item.child);
    }

    // Held by pointer so that a TweenCore keeps its address when a callback makes a new tween and
    // this vector grows.
    std::vector<std::unique_ptr<TweenCore>> slots_;
    std::vector<uint32_t> free_;
    // Tweens and sequences that stand alone, in the order they are updated.
    std::vector<uint32_t> active_;
    // Depth of nested walks over `active_`; ended slots are freed when it is back at 0.
    int updating_ = 0;
};

namespace {
// Null when the tween has ended or no world runs. The handle methods then do nothing or return a
// neutral value, so handles may be kept longer than their tweens.
TweenCore* Core(uint32_t index, uint32_t generation) {
    TweenManager* manager = TweenManager::Find();
    return manager ? manager->Resolve(index, generation) : nullptr;
}
} // namespace

Tween Tween::Make(std::unique_ptr<detail::TweenPlug> plug, float duration) {
    Tween t;
    t.index_ = TweenManager::Of(World::Current()).Allocate(std::move(plug), duration, false);
    // The handle takes the slot's current generation, which is what tells it from later uses of
    // the same slot.
    t.generation_ = TweenManager::Of(World::Current()).At(t.index_)->generation;
    return t;
}

Tween Tween::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return Make(std::make_unique<detail::ValuePlug<float>>(std::move(get), std::move(set), end), duration);
}
Tween Tween::To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration) {
    return Make(std::make_unique<detail::ValuePlug<Vector2>>(std::move(get), std::move(set), end), duration);
}
Tween Tween::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration) {
    return Make(std::make_unique<detail::ValuePlug<Vector3>>(std::move(get), std::move(set), end), duration);
}
Tween Tween::To(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 end, float duration) {
    return Make(std::make_unique<detail::ValuePlug<Vector4>>(std::move(get), std::move(set), end), duration);
}
Tween Tween::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    return Make(std::make_unique<detail::ValuePlug<Color>>(std::move(get), std::move(set), end), duration);
}
Tween Tween::To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Vector3 endEuler, float duration,
                RotateMode mode) {
    return Make(std::make_unique<RotationPlug>(std::move(get), std::move(set), endEuler, mode), duration);
}
Tween Tween::To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end, float duration) {
    return Make(std::make_unique<RotationPlug>(std::move(get), std::move(set), end), duration);
}
Tween Tween::Shake(std::function<Vector3()> get, std::function<void(Vector3)> set, float duration, Vector3 strength,
                   int vibrato, float randomness, bool snapping, bool fadeOut) {
    Tween t = Make(
        std::make_unique<ShakePlug>(std::move(get), std::move(set), duration, strength, vibrato, randomness, fadeOut),
        duration);
    t.SetSnapping(snapping);
    return t;
}
Tween Tween::Delay(float seconds) { return Make(std::make_unique<NothingPlug>(), seconds); }

// Runs the body on the live state `t`, if there is one, and returns the handle for chaining. The
// body is a single macro argument, so a comma in it has to stand inside parentheses.
#define NH_TWEEN_OPTION(body)                                                                                          \
    if (TweenCore* t = Core(index_, generation_)) {                                                                    \
        body;                                                                                                          \
    }                                                                                                                  \
    return *this

// Clears the curve and the parameter of an earlier call. Eased looks at the curve first, so one
// left behind would win over the ease set here.
Tween& Tween::SetEase(Ease ease) { NH_TWEEN_OPTION(t->ease = ease; t->curve = nullptr; t->easeParamSet = false); }
Tween& Tween::SetEase(Ease ease, float p) {
    NH_TWEEN_OPTION(t->ease = ease; t->curve = nullptr; t->easeParam = p; t->easeParamSet = true);
}
Tween& Tween::SetEase(EaseCurve curve) { NH_TWEEN_OPTION(t->ease = Ease::Custom; t->curve = std::move(curve)); }
Tween& Tween::SetDelay(float seconds) { NH_TWEEN_OPTION(t->delay = std::max(0.0f, seconds)); }
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count becomes -1, endless, and 0 becomes a single loop.
    NH_TWEEN_OPTION(t->loops = loops < 0 ? -1 : std::max(loops, 1); t->loopType = type);
}
Tween& Tween::SetRelative(bool relative) { NH_TWEEN_OPTION(t->relative = relative); }
Tween& Tween::SetSnapping(bool snapping) { NH_TWEEN_OPTION(t->snapping = snapping); }
Tween& Tween::SetUpdate(bool unscaledTime) { NH_TWEEN_OPTION(t->unscaled = unscaledTime); }
Tween& Tween::SetUpdate(TweenUpdate update, bool unscaledTime) {
    NH_TWEEN_OPTION(t->update = update; t->unscaled = unscaledTime);
}
Tween& Tween::SetSpeedBased(bool speedBased) { NH_TWEEN_OPTION(t->speedBased = speedBased); }
Tween& Tween::SetId(std::string id) { NH_TWEEN_OPTION(t->stringId = std::move(id)); }
Tween& Tween::SetId(int id) { NH_TWEEN_OPTION(t->intId = id; t->hasIntId = true); }
Tween& Tween::SetTarget(const Object* target) {
    // The const is cast away only to fill the Ref; the target is compared and checked for life,
    // not changed. Null removes the target.
    NH_TWEEN_OPTION(t->target = const_cast<Object*>(target); t->hasTarget = target != nullptr);
}
Tween& Tween::OnStart(std::function<void()> cb) { NH_TWEEN_OPTION(t->onStart = std::move(cb)); }
Tween& Tween::OnUpdate(std::function<void()> cb) { NH_TWEEN_OPTION(t->onUpdate = std::move(cb)); }
Tween& Tween::OnStepComplete(std::function<void()> cb) { NH_TWEEN_OPTION(t->onStepComplete = std::move(cb)); }
Tween& Tween::OnComplete(std::function<void()> cb) { NH_TWEEN_OPTION(t->onComplete = std::move(cb)); }
Tween& Tween::OnKill(std::function<void()> cb) { NH_TWEEN_OPTION(t->onKill = std::move(cb)); }

#undef NH_TWEEN_OPTION

void Tween::Kill(bool complete) {
    // Ignored for a child of a sequence, which ends with its sequence.
    if (TweenCore* t = Core(index_, generation_); t && !t->parent)
        TweenManager::Of(World::Current()).Kill(*t, complete);
}
void Tween::Complete() {
    // Goes through Kill, so the tween is gone afterwards and onKill runs too.
    if (TweenCore* t = Core(index_, generation_); t && !t->parent) TweenManager::Of(World::Current()).Kill(*t, true);
}
void Tween::Pause() {
    if (TweenCore* t = Core(index_, generation_)) t->paused = true;
}
void Tween::Play() {
    if (TweenCore* t = Core(index_, generation_)) t->paused = false;
}
bool Tween::IsActive() const {
    TweenCore* t = Core(index_, generation_);
    return t && !t->complete;
}
bool Tween::IsPlaying() const {
    TweenCore* t = Core(index_, generation_);
    return t && !t->complete && !t->paused;
}
// True in a short window for a tween on its own: while its completion callbacks run. After that
// the handle has ended and this reads false. A child stays complete until its sequence is freed or
// plays it again.
bool Tween::IsComplete() const {
    TweenCore* t = Core(index_, generation_);
    return t && t->complete;
}
float Tween::Elapsed(bool includeLoops) const {
    TweenCore* t = Core(index_, generation_);
    if (!t) return 0;
    const float played = std::max(0.0f, t->position - t->delay);
    if (includeLoops || t->duration <= 0) return played;
    // Time within the current loop: 5 seconds played with loops of 2 and two of them completed
    // gives 1.
    return played - float(t->completedLoops) * t->duration;
}
float Tween::Duration(bool includeLoops) const {
    TweenCore* t = Core(index_, generation_);
    if (!t) return 0;
    if (!includeLoops) return t->duration;
    return t->loops < 0 ? std::numeric_limits<float>::infinity() : t->duration * float(t->loops);
}
int Tween::CompletedLoops() const {
    TweenCore* t = Core(index_, generation_);
    return t ? t->completedLoops : 0;
}

Sequence Sequence::Create() {
    Sequence s;
    // Starts with no plug and no length; the duration grows as items are added.
    s.index_ = TweenManager::Of(World::Current()).Allocate(nullptr, 0, true);
    s.generation_ = TweenManager::Of(World::Current()).At(s.index_)->generation;
    return s;
}

namespace {
// Takes a tween into a sequence. Refused are an ended tween, the sequence itself, one that already
// has a parent and one that has started, whose start value is already fixed.
bool Adopt(TweenCore& seq, uint32_t sequenceIndex, Tween child, uint32_t childIndex, TweenCore* c) {
    if (!c || c == &seq || c->parent || c->started) {
        Log::Error("Sequence: a tween can join one sequence, before it starts");
        return false;
    }
    (void)child;
    // Off the active list, or Update would move the child as well as the sequence.
    TweenManager::Of(World::Current()).Detach(childIndex);
    c->parent = sequenceIndex;
    return true;
}
} // namespace

Sequence& Sequence::Append(Tween tween) {
    TweenCore* s = Core(index_, generation_);
    TweenCore* c = Core(tween.index_, tween.generation_);
    if (s && Adopt(*s, index_, tween, tween.index_, c)) {
        s->items.push_back({s->cursor, tween.index_, {}});
        s->lastStart = s->cursor;
        // The child's length is read here, so its delay and loops have to be set before it is
        // appended. Tweens of 1 and 2 seconds land at 0 and 1 and leave the cursor at 3.
        s->cursor += c->TotalLength();
        s->duration = std::max(s->duration, s->cursor);
    }
    return *this;
}
// Starts together with the tween placed last. After an appended tween of 1 second, joining one of
// 3 seconds puts the cursor at 3, so the next Append waits for the longer one.
Sequence& Sequence::Join(Tween tween) {
    TweenCore* s = Core(index_, generation_);
    TweenCore* c = Core(tween.index_, tween.generation_);
    if (s && Adopt(*s, index_, tween, tween.index_, c)) {
        s->items.push_back({s->lastStart, tween.index_, {}});
        s->duration = std::max(s->duration, s->lastStart + c->TotalLength());
        s->cursor = std::max(s->cursor, s->lastStart + c->TotalLength());
    }
    return *this;
}
// Placed at an absolute time, with negative times taken as 0. The cursor stays, so a later Append
// ignores this tween, but a later Join starts with it.
Sequence& Sequence::Insert(float at, Tween tween) {
    TweenCore* s = Core(index_, generation_);
    TweenCore* c = Core(tween.index_, tween.generation_);
    at = std::max(0.0f, at);
    if (s && Adopt(*s, index_, tween, tween.index_, c)) {
        s->items.push_back({at, tween.index_, {}});
        s->lastStart = at;
        s->duration = std::max(s->duration, at + c->TotalLength());
    }
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenCore* s = Core(index_, generation_)) {
        // A gap needs no item: moving the cursor is enough, and the duration follows so that a gap
        // at the end is waited out too.
        s->cursor += std::max(0.0f, seconds);
        s->duration = std::max(s->duration, s->cursor);
    }
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // The duration needs no update, since the cursor doesn't go past it.
    if (TweenCore* s = Core(index_, generation_)) s->items.push_back({s->cursor, 0, std::move(callback)});
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    if (TweenCore* s = Core(index_, generation_)) {
        at = std::max(0.0f, at);
        s->items.push_back({at, 0, std::move(callback)});
        // Stretches the sequence if needed, as a callback beyond its end would not be reached.
        s->duration = std::max(s->duration, at);
    }
    return *this;
}

namespace {
// An empty id matches nothing, not even tweens without an id. The view isn't copied, so its text
// has to last for the whole walk.
auto ById(std::string_view id) {
    return [id](const TweenCore& t) { return !t.stringId.empty() && t.stringId == id; };
}
auto ByTarget(const Object& target) {
    // A target that is gone doesn't match, because its Ref no longer gives the object's address.
    return [&target](const TweenCore& t) { return t.hasTarget && t.target.Get() == &target; };
}
} // namespace

int Tweens::Kill(std::string_view id, bool complete) {
    return TweenManager::Of(World::Current()).ForMatching(ById(id), [complete](TweenCore& t) {
        TweenManager::Of(World::Current()).Kill(t, complete);
    });
}
int Tweens::Kill(int id, bool complete) {
    return TweenManager::Of(World::Current())
        .ForMatching([id](const TweenCore& t) { return t.hasIntId && t.intId == id; },
                     [complete](TweenCore& t) { TweenManager::Of(World::Current()).Kill(t, complete); });
}
int Tweens::KillTarget(const Object& target, bool complete) {
    return TweenManager::Of(World::Current()).ForMatching(ByTarget(target), [complete](TweenCore& t) {
        TweenManager::Of(World::Current()).Kill(t, complete);
    });
}
int Tweens::KillAll(bool complete) {
    return TweenManager::Of(World::Current())
        .ForMatching([](const TweenCore&) { return true; },
                     [complete](TweenCore& t) { TweenManager::Of(World::Current()).Kill(t, complete); });
}
// Ends the matching tweens at their final values and returns how many there were.
int Tweens::Complete(std::string_view id) {
    return TweenManager::Of(World::Current()).ForMatching(ById(id), [](TweenCore& t) {
        TweenManager::Of(World::Current()).Kill(t, true);
    });
}
int Tweens::Pause(std::string_view id) {
    return TweenManager::Of(World::Current()).ForMatching(ById(id), [](TweenCore& t) { t.paused = true; });
}
int Tweens::Play(std::string_view id) {
    return TweenManager::Of(World::Current()).ForMatching(ById(id), [](TweenCore& t) { t.paused = false; });
}
int Tweens::PauseTarget(const Object& target) {
    return TweenManager::Of(World::Current()).ForMatching(ByTarget(target), [](TweenCore& t) { t.paused = true; });
}
int Tweens::PlayTarget(const Object& target) {
    return TweenManager::Of(World::Current()).ForMatching(ByTarget(target), [](TweenCore& t) { t.paused = false; });
}
// Counts matches with an action that does nothing. Paused tweens and those still in their delay
// count as well.
bool Tweens::IsTweening(std::string_view id) {
    return TweenManager::Of(World::Current()).ForMatching(ById(id), [](TweenCore&) {}) > 0;
}
bool Tweens::IsTweening(int id) {
    return TweenManager::Of(World::Current())
               .ForMatching([id](const TweenCore& t) { return t.hasIntId && t.intId == id; }, [](TweenCore&) {}) > 0;
}
bool Tweens::IsTweening(const Object& target) {
    return TweenManager::Of(World::Current()).ForMatching(ByTarget(target), [](TweenCore&) {}) > 0;
}
int Tweens::activeCount() { return TweenManager::Of(World::Current()).ActiveCount(); }
// Steps the tweens by hand with the given times, on top of what the two frame hooks do.
void Tweens::Update(TweenUpdate kind, float deltaTime, float unscaledDeltaTime) {
    TweenManager::Of(World::Current()).Update(kind, deltaTime, unscaledDeltaTime);
}

} // namespace nh
