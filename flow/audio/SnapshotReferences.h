#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioMixer;
class AudioMixerSnapshot;
class CameraFilter;
} // namespace nh

// Chooses the house's mix: the "VHS" tape mix while a picture filter that distorts like a tape is on,
// the "Normal" mix otherwise, blending to it over a second of real time. Where the scene has no
// default output yet, audioMixer's master group becomes it, so the mix reaches every sound.
//
// The choice is made again whenever ChangeSnapshot is called (the filter selector calls it after each
// change) and whenever it sees a filter switched, so the mix always follows the filter.
class SnapshotReferences : public nh::Component {
public:
    static constexpr float TransitionSeconds = 1.0f;
    static inline nh::Ref<SnapshotReferences> instance;
    // "Normal" or "VHS" once chosen; empty before.
    static inline std::string CurrentSnapshot;

    std::shared_ptr<nh::AudioMixer> audioMixer;
    std::string Normal = "Normal"; // the mixer's snapshot names
    std::string VHS = "VHS";
    // The filters that distort the picture; one that is enabled on an active object picks the tape mix.
    std::vector<nh::Ref<nh::CameraFilter>> DistortedVideos;

    nh::AudioMixerSnapshot* GetCurrentSnapshot();
    void ChangeSnapshot();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool Distorted() const;
    bool applied_ = false;
    bool appliedDistorted_ = false;
};
