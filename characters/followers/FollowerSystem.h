#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "player/PlayerSeams.h"

namespace nh {
class GameObject;
class GraphOwner;
class InputPlayer;
class Transform;
} // namespace nh

namespace OrsolinClone {
class pReferences;
}

class ControlInputDisplay;
class VictimBindData;

// Whether a spot the player points at may take a follower: on the ground layer and flatter than 46
// degrees (a zero normal counts as flat).
bool GoThereSpotAccepted(int hitLayer, int groundLayer, nh::Vector3 normal);

// The player's followers: looking at a free captive offers "follow me" or "wait here" on the "Command"
// action, looking elsewhere with followers offers "go there" (the nearest follower within `range` walks to
// the floor spot pointed at). The captive's own machine walks; this only asks it for states and writes its
// destination.
//
// Rules callers rely on:
// - At most two captives join through the command; a third is refused and the player's dialogue machine
//   hears "TooManyFollowers". Loading and stopper zones are not bound by the limit.
// - followingVictims is in the order of joining; every change of it switches NavMeshCarve_ (active only
//   while nobody follows).
// - A follower that dies, is taken by the killer or is rescued leaves the list at the next check.
// - EveryonePanic and EveryoneStopFollowing empty the list; the states they ask for may run graph code that
//   removes followers, so they work on a copy.
class FollowerSystem : public nh::Component, public PlayerFollowers {
public:
    static constexpr int MaxFollowers = 2;

    nh::Ref<nh::GraphOwner> dynamicDialogue;
    nh::InputPlayer* inputPlayer = nullptr; // taken when enabled
    nh::Ref<OrsolinClone::pReferences> r;
    float range = 5.0f;
    float goThereRange = 10.0f;
    nh::Ref<ControlInputDisplay> promptText;
    uint32_t victimLayer = 0;
    std::vector<nh::Ref<VictimBindData>> followingVictims;
    nh::Ref<nh::GameObject> NavMeshCarve_;
    std::string followMeGUID;
    std::string waitHereGUID;
    std::string goThereGUID;

    const std::vector<nh::Ref<VictimBindData>>& FollowingVictims() const { return followingVictims; }
    void SetFollowingVictims(std::vector<nh::Ref<VictimBindData>> victims);

    void FollowerCheck();
    void FollowStay(VictimBindData* victim);
    void GoThere();
    bool HasFollowers() const { return !followingVictims.empty(); }
    void RemoveFollower(VictimBindData* victim);
    void RemoveFollowerObject(nh::GameObject* holder);
    void EveryonePanic() override;
    void EveryoneStopFollowing() override;
    void EveryoneWarp(nh::Transform* to);
    bool IsFollowing(const VictimBindData* victim) const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void UpdateCarve();
    void PruneFollowers();
    void HidePrompt();
    void ShowPrompt();
    void SetPromptKey(const std::string& guid);
    nh::Transform* CameraTransform() const;
};
