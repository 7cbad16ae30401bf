#pragma once

#include <string>

#include "engine/base/Ray.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

// Shoots blood onto the surfaces around a wound: `numberOfDecals` rays, all fired 0.25 s after the call,
// each along the given direction plus an offset (fresh and random on every axis in [-1, 1] when
// `dirIsRandom`), at most `dist` long against `canHitLayers`; where one meets a surface, the decal
// template is laid there, facing out of it, turned by a random angle.
struct SpawnDecalRaycast {
    bool debug = false; // kept for scene data
    std::string decalTemplate;
    bool dirIsRandom = false;
    nh::Vector3 dirOffset;
    float dist = 2;
    uint32_t canHitLayers = 0xFFFFFFFBu;
    int numberOfDecals = 1;
    nh::Ray lastRay;

    void Spawn(nh::Vector3 origin, nh::Vector3 direction);
    void Spawn(nh::Vector3 origin, nh::Vector3 direction, bool randomDirection) {
        dirIsRandom = randomDirection;
        Spawn(origin, direction);
    }
    // One shot, now: true when it laid a decal.
    bool Shoot(nh::Vector3 origin, nh::Vector3 direction);
};

// The spawner on an object of its own: spawns from the object's position along its forward direction,
// when enabled and when told.
class SpawnDecalRaycastComponent : public nh::Component {
public:
    SpawnDecalRaycast spawner;
    void Spawn() { spawner.Spawn(transform().position(), transform().forward()); }

protected:
    void OnEnable() override { Spawn(); }
};
