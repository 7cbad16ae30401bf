#pragma once

#include <vector>

#include "core/util/MinMaxPair.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Rigidbody;
class Routine;
} // namespace nh

// Throws out a series of gib pieces from where it stands, one template after another with a random
// pause between them. The pieces are its own: clearing (or destroying the spawner) removes them.
class GibSpawner : public nh::Component {
public:
    ~GibSpawner() override;

    std::vector<nh::Ref<nh::Rigidbody>> gibs; // the piece templates, in spawn order
    MinMaxPair spawnInterval{0.05f, 0.15f};
    float scaleOfSpawned = 0.5f;
    std::vector<nh::Ref<nh::GameObject>> spawned;

    void Play();
    void Clear();
    bool isPlaying() const;

protected:
    void OnDestroy() override { Clear(); }

private:
    nh::Routine Spawn();
    nh::RoutineHandle spawning_;
};
