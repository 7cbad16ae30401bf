#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

namespace nh {
class AudioMixer;
class AudioMixerSnapshot;
class Collider;
class GameObject;
} // namespace nh

namespace OrsolinClone {
class PlayerStates;
class FirstPersonController;
class pReferences;
} // namespace OrsolinClone

// Deep water: a trigger volume. The player's body (collider tagged "Player") inside switches the mode
// machine to Swimming; the head (collider tagged "Head") going under plays the dive sounds and raises
// Message::isUnderwaterEvent with true, and coming up out of the last zone that holds it raises false.
// The body leaving the water while no zone holds the head goes back to Normal with a jump and no fall
// damage. Overlapping zones share one list of the zones holding the head.
//
// The mix follows the head: the dive blends audioMixer to underwaterSnapshot over 0.1 s, surfacing
// blends back to normalSnapshot over 0.5 s. A cut-scene surfaces the player once and keeps the head
// from diving again until it ends.
class SwimZoneTrigger : public nh::Component, public nh::ContactListener {
public:
    // The zones that hold the head now. A zone leaves it when the head leaves the zone or when the
    // zone itself goes away (a scene change under water), so the list always empties again.
    static inline std::vector<nh::Ref<SwimZoneTrigger>> touchedSwimZones;
    // The zones the body is in now. The body may leave the water in the same step as the head, before
    // the head's zone lets go of it: the head's exit then ends the swimming.
    static inline std::vector<nh::Ref<SwimZoneTrigger>> bodyZones;

    nh::Ref<OrsolinClone::PlayerStates> pStates; // found on the object named "Player" when not set
    nh::Ref<OrsolinClone::FirstPersonController> fps;
    nh::Ref<OrsolinClone::pReferences> r;
    bool isUnder = false; // this zone has put the player under water
    std::vector<nh::Ref<nh::GameObject>> ActivateWhenSwimming;
    bool addedToList = false;
    // The mixer and the names of its snapshots under and above water; no mixer leaves the mix alone.
    std::shared_ptr<nh::AudioMixer> audioMixer;
    std::string underwaterSnapshot = "Underwater";
    std::string normalSnapshot = "Normal";

    static constexpr float DiveBlendSeconds = 0.1f;
    static constexpr float SurfaceBlendSeconds = 0.5f;

    // Leaves the under-water state at once (a cut-scene starting while the player swims): raises
    // Message::isUnderwaterEvent with false. The list and the mode are left as they are. Nothing
    // happens while no zone holds the player under, so a cut-scene surfaces the player once.
    void ForceExit();
    // Lets the four player water sounds play through a paused or muted listener.
    void setSFX();

    void OnTriggerStay(nh::Collider& other) override;
    void OnTriggerExit(nh::Collider& other) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    void Dive();
    void LeaveWater();
    void LeaveBodyList();
    static bool BodyHeld();
    bool bodyInside_ = false;
    void Surface();
    void LeaveList();
    void BlendTo(const std::string& snapshot, float seconds) const;
};
