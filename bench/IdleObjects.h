/*
 * Fills a world with movables or locks, placing each object on a grid by its index. Movables and
 * lock roots are switched off while their components are added and wired together, and switched on
 * last, so nothing goes live half configured. The lock builders share LockFront for the root and
 * Part for visible children, then add what their own kind needs. Everything is created through the
 * world, and the pointers stored between components refer to objects in that same world.
 */
#pragma once

// Builders of idle interactive objects shared by the idle benchmarks: movables standing on a floor and
// locks at rest, laid out from a given origin.

#include "engine/audio/AudioSource.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "interactables/CombinationLock.h"
#include "interactables/DoorOpenByKiller.h"
#include "interactables/KeypadLock.h"
#include "interactables/MoveInteractable.h"
#include "interactables/PickLock.h"
#include "interactables/StateInteractable.h"
#include "world/PhysicsAudioMoving.h"

namespace nh::bench {

using namespace OrsolinClone;

// `count` movables on a 30 x 30 m floor whose top is at `floorTop`: half of them hinged doors on the door
// layer with their door-stop trigger, half of them furniture standing on the floor (so their bodies touch
// it), each with its scrape sound.
inline void AddMovables(World& world, int count, Vector3 floorTop) {
    GameObject& floor = world.CreateObject("MovablesFloor");
    // The slab is 1 high and placed by its centre, so lowering it by half puts its top at
    // floorTop: for a top at -40 the centre is at -40.5.
    floor.transform().SetPosition(floorTop + Vector3{0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({80, 1, 80});
    for (int i = 0; i < count; ++i) {
        const bool door = i % 2 == 0;
        GameObject& object = world.CreateObject(door ? "Door" : "Wardrobe");
        object.SetActive(false);
        // Ten columns and as many rows as needed, 3 apart: index 23 is column 3, row 2, giving x
        // -6 and z -1. Height 0.9 is half the wardrobe's 1.8, so it rests exactly on the floor,
        // while a door hangs 0.02 clear of it.
        object.transform().SetPosition(
            floorTop + Vector3{float(i % 10) * 3.0f - 15, door ? 0.02f : 0.9f, float(i / 10) * 3.0f - 7});
        auto& shape = object.AddComponent<BoxCollider>();
        object.AddComponent<Rigidbody>().SetMass(door ? 30.0f : 8.0f);
        if (door) {
            object.SetLayer(MoveInteractable::DoorLayer);
            // Shifting the box by half its size puts the object's origin at the bottom of one
            // vertical edge: the panel spans z 0 to 1.2 and y 0 to 2.05.
            shape.SetCenter({0, 1.025f, 0.6f});
            shape.SetSize({0.05f, 2.05f, 1.2f});
            auto& trigger = object.AddComponent<BoxCollider>();
            trigger.SetIsTrigger(true);
            trigger.SetCenter({0, 1.025f, 0.6f});
            // Wider than the panel, 0.15 against 0.05, so the trigger reaches 0.05 beyond each
            // face.
            trigger.SetSize({0.15f, 2.0f, 1.25f});
            object.AddComponent<HingeJoint>().SetAxis(Vector3::up());
            object.AddComponent<DoorOpenByKiller>();
        } else {
            shape.SetSize({1, 1.8f, 0.55f});
        }
        auto& source = object.AddComponent<AudioSource>();
        // Set before activation, so the source does not start playing when the object is switched
        // on.
        source.playOnAwake = false;
        auto& scrape = object.AddComponent<PhysicsAudioMoving>();
        scrape.audioSource = &source;
        scrape.SendAlertNoise = true;
        object.AddComponent<MoveInteractable>();
        object.SetActive(true);
    }
}

inline GameObject& Part(World& world, const char* name, GameObject& parent, bool active = true) {
    GameObject& object = world.CreateObject(name, &parent.transform());
    object.AddComponent<MeshRenderer>();
    // Applied after the renderer is added. Pass false for parts that should be hidden at rest,
    // such as the arrow or the broken pick.
    object.SetActive(active);
    return object;
}

// The front every lock has in the house: a collider the player aims at and a state interactable.
inline GameObject& LockFront(World& world, const char* name, int index, Vector3 origin) {
    GameObject& root = world.CreateObject(name);
    // The root is returned still inactive: the caller adds its lock and must then activate it.
    root.SetActive(false);
    root.SetTag("Scenario");
    // Five to a row, 1.5 apart and 1 above the origin: index 7 lands at x 3, z 1.5.
    root.transform().SetPosition(origin + Vector3{float(index % 5) * 1.5f, 1, float(index / 5) * 1.5f});
    root.AddComponent<BoxCollider>().SetSize({0.5f, 0.3f, 0.5f});
    auto& front = root.AddComponent<StateInteractable>();
    InteractionState use;
    front.states = {use};
    front.fireEventOnStart = false;
    return root;
}

inline void AddCombinationLock(World& world, int index, Vector3 origin) {
    GameObject& root = LockFront(world, "CombinationLock", index, origin);
    auto& lock = root.AddComponent<CombinationLock>();
    auto& graph = root.AddComponent<GraphOwner>();
    graph.updateMode = UpdateMode::Manual;
    graph.startOnEnable = false;
    for (int i = 0; i < 3; ++i) {
        GameObject& wheel = Part(world, "Wheel", root);
        wheel.AddComponent<BoxCollider>();
        lock.cylinder.push_back(&wheel.AddComponent<CombinationLockCylinder>());
    }
    // One number for each of the three wheels added above; change both together.
    lock.combination = {3, 1, 4};
    lock.arrow = &Part(world, "Arrow", root, false);
    root.SetActive(true);
}

inline void AddKeypad(World& world, int index, Vector3 origin) {
    GameObject& root = LockFront(world, "Keypad", index, origin);
    auto& keypad = root.AddComponent<KeypadLock>();
    keypad.solution = "2144";
    for (int key = 0; key < 10; ++key) {
        GameObject& button = Part(world, "Key", root);
        button.SetTag("Scenario");
        button.AddComponent<BoxCollider>();
        auto& press = button.AddComponent<StateInteractable>();
        // A single default state, as on the front, is enough for a key that is never pressed here.
        press.states = {InteractionState{}};
        press.fireEventOnStart = false;
    }
    root.SetActive(true);
}

inline void AddPickLock(World& world, int index, Vector3 origin) {
    GameObject& root = LockFront(world, "PickLockCabinet", index, origin);
    GameObject& padlock = Part(world, "PadLock", root, false);
    auto& lock = padlock.AddComponent<PickLock>();
    lock.lockpick = &Part(world, "Pick", padlock, false).transform();
    lock.lockCylinder = &Part(world, "Cylinder", padlock).transform();
    GameObject& broken = Part(world, "Broken", padlock, false);
    Rigidbody& body = broken.AddComponent<Rigidbody>();
    // A kinematic body is not moved by gravity or contacts, so the broken pick keeps its place
    // under the padlock.
    body.SetIsKinematic(true);
    lock.lockpickBroken = &body;
    // The two pick positions are bare transforms made without Part, so they add no renderer.
    lock.placeLockpickPt = &world.CreateObject("Inserted", &padlock.transform()).transform();
    lock.resetLockpickPt = &world.CreateObject("Withdrawn", &padlock.transform()).transform();
    GameObject& view = world.CreateObject("View", &padlock.transform());
    // The three texts below are children of this view, so switching it covers them as well.
    lock.uiCanvas = &view;
    lock.lockpickCountUiText = &world.CreateObject("Count", &view.transform()).AddComponent<Text>();
    lock.lockpickHealthUiText = &world.CreateObject("Health", &view.transform()).AddComponent<Text>();
    lock.failureUiText = &world.CreateObject("Failure", &view.transform()).AddComponent<Text>();
    // The padlock was created inactive and is enabled only now that its references are filled; the
    // cabinet follows last.
    padlock.SetActive(true);
    root.SetActive(true);
}

// `count` locks at rest from `origin`: a third each combination boxes of three wheels, keypads of ten keys
// and pick-lock cabinets with their close-up view.
inline void AddLocks(World& world, int count, Vector3 origin) {
    for (int i = 0; i < count; ++i) {
        // The kinds alternate, and for 20 locks that gives 7 combination locks, 7 keypads and 6
        // cabinets. All kinds share the one index, so no two locks get the same grid cell.
        switch (i % 3) {
        case 0: AddCombinationLock(world, i, origin); break;
        case 1: AddKeypad(world, i, origin); break;
        default: AddPickLock(world, i, origin); break;
        }
    }
}

} // namespace nh::bench
