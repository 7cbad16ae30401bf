#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Color.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/base/Vector4.h"
#include "engine/tween/Ease.h"

namespace nh {

class Object;

// Restart jumps back to the start each loop; Yoyo plays every second loop backwards; Incremental adds
// the change of one loop to the start and end of the next.
enum class LoopType { Restart, Yoyo, Incremental };

// Normal tweens step once a frame in the tween phase; Fixed ones step in every physics step (moves of
// rigid bodies), before the simulation.
enum class TweenUpdate { Normal, Fixed };

// Fast turns the short way to the end rotation; FastBeyond360 interpolates the Euler angles, so an end
// of 720 degrees turns twice.
enum class RotateMode { Fast, FastBeyond360 };

namespace detail {

// The typed part of a tween: reads its start when the tween starts (after its delay) and writes
// eased values. Implementations check their own target, so a destroyed target is never written.
class TweenPlug {
public:
    virtual ~TweenPlug() = default;
    // Reads the start value; `relative` makes the end an offset from it. False when the target is gone.
    virtual bool Start(bool relative) = 0;
    // Writes the value at eased position `e` (0 start, 1 end; Back/Elastic go beyond).
    virtual void Apply(float e, bool snapping) = 0;
    // Moves start and end on by one loop's change (incremental loops).
    virtual void Shift(int loops) {}
    // Length of the change (units or degrees), for speed-based tweens.
    virtual float Distance() const { return 0.0f; }
};

template <class T>
struct TweenValueTraits;

template <>
struct TweenValueTraits<float> {
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    static float Snap(float v) { return std::round(v); }
    static float Distance(float a, float b) { return std::fabs(b - a); }
};
template <>
struct TweenValueTraits<Vector2> {
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return Vector2::LerpUnclamped(a, b, t); }
    static Vector2 Snap(Vector2 v) { return {std::round(v.x), std::round(v.y)}; }
    static float Distance(Vector2 a, Vector2 b) { return (b - a).magnitude(); }
};
template <>
struct TweenValueTraits<Vector3> {
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return Vector3::LerpUnclamped(a, b, t); }
    static Vector3 Snap(Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
    static float Distance(Vector3 a, Vector3 b) { return (b - a).magnitude(); }
};
template <>
struct TweenValueTraits<Vector4> {
    static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return Vector4::LerpUnclamped(a, b, t); }
    static Vector4 Snap(Vector4 v) { return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)}; }
    static float Distance(Vector4 a, Vector4 b) { return (b - a).magnitude(); }
};
template <>
struct TweenValueTraits<Color> {
    static Color Lerp(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }
    static Color Snap(Color v) { return v; }
    static float Distance(Color a, Color b) { return (b - a).ToVector4().magnitude(); }
};

template <class T>
class ValuePlug final : public TweenPlug {
public:
    ValuePlug(std::function<T()> get, std::function<void(T)> set, T end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}
    bool Start(bool relative) override {
        start_ = get_();
        if (relative) end_ = start_ + end_;
        return true;
    }
    void Apply(float e, bool snapping) override {
        T v = TweenValueTraits<T>::Lerp(start_, end_, e);
        set_(snapping ? TweenValueTraits<T>::Snap(v) : v);
    }
    void Shift(int loops) override {
        const T change = end_ - start_;
        for (int i = 0; i < loops; ++i) {
            start_ = start_ + change;
            end_ = end_ + change;
        }
    }
    float Distance() const override { return TweenValueTraits<T>::Distance(start_, end_); }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T start_{};
    T end_{};
};

} // namespace detail

// Handle to a tween (or a sequence) run by the tween manager. Handles are cheap to copy; a handle to a
// tween that has ended reads as inactive and ignores every call, so keeping one is always safe.
//
// A tween starts when created: it steps in the tween phase of each frame (that of the frame it was made
// in, unless made inside the tween phase itself) by the scaled frame time, or the unscaled one with
// SetUpdate(true); after its delay it reads its start value. At time scale 0 scaled tweens stand still. A tween with a
// target (every shortcut sets one) ends silently, without callbacks, once its target is destroyed.
class Tween {
public:
    Tween() = default;

    // Generic tweens through a getter and a setter, so any property can be tweened.
    static Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    static Tween To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration);
    static Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration);
    static Tween To(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 end, float duration);
    static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
    // Rotations: `end` is in Euler degrees; Fast takes the short way, FastBeyond360 turns through
    // every degree of the difference (relative tweens add the angles to the start).
    static Tween To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Vector3 endEuler,
                    float duration, RotateMode mode = RotateMode::Fast);
    static Tween To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end,
                    float duration);
    // Shakes around the start value and comes back to it: `vibrato` movements per second, each turned
    // up to `randomness` degrees away from the opposite of the last; the strength fades to zero over
    // the shake when `fadeOut`.
    static Tween Shake(std::function<Vector3()> get, std::function<void(Vector3)> set, float duration, Vector3 strength,
                       int vibrato = 10, float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    // A tween of nothing: only its callbacks and timing (a timer).
    static Tween Delay(float seconds);

    // Options; each returns the handle for chaining. Set them in the frame the tween is made.
    Tween& SetEase(Ease ease);
    Tween& SetEase(Ease ease, float overshootOrPeriod);
    Tween& SetEase(EaseCurve curve);
    Tween& SetDelay(float seconds);
    // -1 loops forever. A loop count below 1 (other than -1) plays once.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetRelative(bool relative = true);
    Tween& SetSnapping(bool snapping = true);
    Tween& SetUpdate(bool unscaledTime);
    Tween& SetUpdate(TweenUpdate update, bool unscaledTime = false);
    // The duration becomes a speed: units (or degrees) per second.
    Tween& SetSpeedBased(bool speedBased = true);
    Tween& SetId(std::string id);
    Tween& SetId(int id);
    Tween& SetTarget(const Object* target);
    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // Ends the tween; with `complete` it first jumps to its end (running its completion callback).
    // The kill callback runs either way.
    void Kill(bool complete = false);
    // Jumps to the end and completes (endless loops end on their last written loop's end).
    void Complete();
    void Pause();
    void Play();
    // Not killed and not completed.
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds played, delay excluded; with includeLoops, across loops.
    float Elapsed(bool includeLoops = true) const;
    // One loop's length, or all loops' (infinity for endless loops).
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;

    bool operator==(const Tween&) const = default;
    explicit operator bool() const { return IsActive(); }

protected:
    friend class Sequence;
    friend class TweenManager;
    static Tween Make(std::unique_ptr<detail::TweenPlug> plug, float duration);
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// A timeline of tweens and callbacks that plays as one tween. Tweens put in a sequence are run by
// it alone: control them through the sequence.
class Sequence : public Tween {
public:
    static Sequence Create();
    Sequence& Append(Tween tween);
    // Starts together with the last tween appended or inserted.
    Sequence& Join(Tween tween);
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
};

// The manager's controls by id and target, and its defaults.
class Tweens {
public:
    static Ease defaultEase; // OutQuad
    static LoopType defaultLoopType;

    static int Kill(std::string_view id, bool complete = false);
    static int Kill(int id, bool complete = false);
    static int KillTarget(const Object& target, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(std::string_view id);
    static int Pause(std::string_view id);
    static int Play(std::string_view id);
    static int PauseTarget(const Object& target);
    static int PlayTarget(const Object& target);
    static bool IsTweening(std::string_view id);
    static bool IsTweening(int id);
    static bool IsTweening(const Object& target);
    // Live tweens not inside a sequence.
    static int activeCount();

    // Steps every tween of that kind by hand (the world's frame does this on its own; benchmarks call it).
    static void Update(TweenUpdate kind, float deltaTime, float unscaledDeltaTime);
};

} // namespace nh
