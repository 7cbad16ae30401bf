#pragma once

#include "engine/object/Component.h"

namespace OrsolinClone {

// Gives the body on the same object its footstep, jump and landing sounds, made in code so the house
// ships no sound files: `clipsPerSurface` steps for each floor surface (wood knocks, muted thuds, sharp
// tile clicks, grass rustles, wet squelches). Lists and sources that already hold clips are left alone.
class GeneratedFootsteps : public nh::Component {
public:
    int clipsPerSurface = 3;

protected:
    void Awake() override;
};

} // namespace OrsolinClone
