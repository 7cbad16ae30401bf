#pragma once

#include <memory>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

class AudioSourceRandom;
namespace nh {
class Animator;
class GraphOwner;
class Material;
class ParticleSystem;
class Renderer;
class Transform;
} // namespace nh

// The removable parts of a captive's body model, shown, hidden and chopped by the killer segment by
// segment. Parts by index: 0-2 the first arm, 3-5 the second, 6-8 the first leg, 9-11 the second (each
// in chop order), 12 the head (the hair goes with it), 13 the last part. The shown state of every part
// is what a save keeps.
//
// Rules callers rely on:
// - Every chop tells the killer's graph "HoldPart", even one that hides nothing, so its flow goes on.
// - A limb whose three segments are gone is not chopped further: its counter never reaches into the
//   next limb's parts.
// - A saved flag is the part's own active flag, so a captive hidden as a whole saves its parts as
//   they are.
class VictimDismemberModel : public nh::Component {
public:
    static constexpr int SegmentsPerLimb = 3;
    static constexpr int HeadPart = 12;
    static constexpr int LastPart = 13;

    nh::Ref<nh::Transform> rig;
    nh::Ref<nh::Animator> ani;
    nh::Ref<AudioSourceRandom> ScreamAudio;
    std::vector<nh::Ref<nh::Transform>> sightDetectables;
    std::vector<nh::Ref<nh::GameObject>> parts;
    std::vector<nh::Ref<nh::Transform>> BloodSources;
    std::vector<nh::Ref<nh::Renderer>> FullModelParts;
    nh::Ref<nh::GameObject> hair;
    nh::Ref<nh::Transform> GiveItemBone;
    std::vector<nh::Ref<nh::GameObject>> hairOptions;
    nh::Ref<nh::GameObject> Penis;
    nh::Ref<nh::ParticleSystem> BloodChop;
    nh::Ref<nh::GameObject> TopCensor;
    nh::Ref<nh::GameObject> BottomCensor;
    int arm1Count = 0;
    int arm2Count = 3;
    int leg1Count = 6;
    int leg2Count = 9;
    nh::Ref<nh::GraphOwner> killerFSM;
    int currentLimb = 0;
    bool isChopped = false;

    void ApplyFullMaterial(const std::shared_ptr<nh::Material>& material);
    void SetHair(int index);
    void SetupModel();
    // 0-3: the next segment of that limb; 4: the head and the hair; 5: the last part.
    void ChopPart(int partIndex);
    void SetChopLimb(int limb) { currentLimb = limb; }
    // Bleeds from the chosen limb's blood source, with its cover over the wound when censored.
    void ChopLimb();
    void PlayAudioRandom();
    void StopAudio();

    std::vector<bool> DefaultChoppedParts() const;
    std::vector<bool> SaveChoppedParts() const;
    // Shows or hides each part by its entry; extra entries are ignored, missing ones leave the part.
    void LoadChopppedParts(const std::vector<bool>& shown);
    void ResetChoppedParts();

protected:
    void Start() override;

private:
    void Hide(int index);
};
