#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Ref.h"
#include "flow/decl/DialoguePool.h"

namespace nh {
class AudioClip;
class Material;
} // namespace nh

namespace OrsolinClone {
class ItemInteractable;
}

enum class VictimGender { Male = 0, Female = 1 };

// The authored description of one captive, held by a spawner of the victim creator (or as its test
// victim). Plain data: the binding reads it when it builds the victim.
struct VictimData {
    // A crippled captive is not put into the "Grounded" pose when loaded.
    bool isCrippled = false;
    // A spawner whose data is disabled creates nothing.
    bool isEnabled = true;
    // Forms the object name "Victim_" + name (the captive's save keys) and the suffix of its sight points.
    std::string victimName;
    std::string victimNameGUID;
    VictimGender gender = VictimGender::Male;
    // The template of the body model, instantiated under the captive when its binding has none.
    std::string model;
    std::shared_ptr<nh::Material> DefaultMat;
    std::shared_ptr<nh::Material> TalkMat;
    std::shared_ptr<nh::Material> ScaredMat;
    std::shared_ptr<nh::Material> DeadClothed;
    std::shared_ptr<nh::Material> DeadNoPants;
    std::shared_ptr<nh::Material> DeadNaked;
    // The captive's conversations; the pooled-dialogue task picks one its dialogue state allows.
    std::vector<std::shared_ptr<DialoguePool>> dialoguePool;
    // The first is the default scream.
    std::vector<std::shared_ptr<nh::AudioClip>> ScreamVoice;
    // Handed to the player through the dialogue machine's "GiveItem"; may be empty.
    nh::Ref<OrsolinClone::ItemInteractable> itemToGive;
    int hairOption = -1;
};
