#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {

class Transform;

// One clip of a simple clip player, as it plays.
struct AnimationState {
    std::string name;
    AnimationMotion motion;
    bool loop = false;
    float time = 0; // seconds
    float speed = 1;
    float weight = 0; // 0..1 while fading
    bool enabled = false;
    float length() const { return motion.length; }
    float normalizedTime() const { return motion.length > 0 ? time / motion.length : 0.0f; }
};

// The simple clip player: named clips of bone tracks, play, cross-fade and speed, with no state
// machine. A non-looping clip stops at its end; a looping one plays until stopped.
class Animation : public Component {
public:
    bool playAutomatically = true;
    std::string defaultClip;
    // Scene data's clips: the animator controller whose first layer's states become clips when it wakes
    // (by state name, with their bone tracks and loop flags); empty for none.
    std::string clipsFrom;

    void AddClip(std::string name, AnimationMotion motion, bool loop = false);
    // Plays the clip from the start and stops the others; false for an unknown clip.
    bool Play(std::string_view name);
    bool Play() { return Play(defaultClip); }
    // Fades the clip in and the others out over `fadeLength` seconds.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    AnimationState* GetState(std::string_view name);
    int clipCount() const { return int(states_.size()); }
    // The clip states in the order they were added; null outside 0..clipCount()-1.
    AnimationState* StateAt(int index) { return index >= 0 && index < clipCount() ? &states_[size_t(index)] : nullptr; }

    void Step(float deltaTime);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    struct Fade {
        float from = 0, to = 0, elapsed = 0, duration = 0;
    };
    struct BoneBinding {
        std::string name;
        Ref<Transform> transform;
        Vector3 restPosition;
        Quaternion restRotation;
        Vector3 restScale;
    };
    void Bind(const AnimationMotion& motion);
    std::vector<AnimationState> states_;
    std::vector<Fade> fades_;
    std::vector<BoneBinding> bones_;
};

} // namespace nh
