#pragma once

#include <memory>
#include <string>

#include "engine/object/Component.h"

namespace nh {

class AudioMixer;

// Makes one mixer group the audio system's default output while the component lives, so that every
// source without a group of its own is heard through the mixer's levels. The group is the mixer's
// master when `group` is empty.
class AudioMixerOutput : public Component {
public:
    std::shared_ptr<AudioMixer> mixer;
    std::string group;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool installed_ = false;
};

} // namespace nh
