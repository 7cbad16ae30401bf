/*
 * Assembles a killer able to navigate, and the ground for it to stand on, without loading a scene.
 * MakeKiller adds and wires the components on an inactive object and activates it at the end,
 * returning the controller through which callers steer it. StoreyColliders derives its boxes from
 * the same vertices that the navigation mesh is built from, so that physics and paths agree.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "characters/Motor2d.h"
#include "characters/NavigationController.h"
#include "characters/links/AgentLinkMover.h"
#include "engine/anim/Animator.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"

namespace nh::bench {

// The killer's body as the shipped template builds it, made in code: capsule, body, agent, motor,
// link mover and navigation controller with a walk and a run preset, and the shipped animator over a rig of 20 bones
// with a part on each.
inline Humanoid::Agent::NavigationController& MakeKiller(World& world, Vector3 at) {
    GameObject& killer = world.CreateObject("Killer");
    // Stays inactive until the last reference is set, so nothing here runs half configured. Keep
    // new components and settings before the final SetActive(true).
    killer.SetActive(false);
    killer.transform().SetPosition(at);
    killer.AddComponent<Rigidbody>().SetMass(90);
    auto& capsule = killer.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(2);
    capsule.SetCenter({0, 1, 0});
    auto& agent = killer.AddComponent<NavMeshAgent>();
    agent.stoppingDistance = 0.3f;
    // A mask of layers 6 and 8: 64 | 256 = 320.
    killer.AddComponent<Humanoid::Motor2d>().CrouchingLayers = int(LayerMask::Bit(6) | LayerMask::Bit(8));
    GameObject& model = world.CreateObject("KillerModel", &killer.transform());
    // The build must define NH_SOURCE_ASSETS, and the asset folder must be present where the
    // benchmark runs.
    std::ifstream file(std::string(NH_SOURCE_ASSETS) + "/animators/Killer.json");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    auto& animator = model.AddComponent<Animator>();
    Transform* parent = &model.transform();
    for (const char* bone : {"pelvis", "spine_01", "spine_02", "spine_03", "neck_01", "head"}) {
        // Each bone becomes the parent of the next, so the head ends 6 x 0.2 = 1.2 above the
        // model, and parent is left pointing at it.
        parent = &world.CreateObject(bone, parent).transform();
        parent->SetLocalPosition({0, 0.2f, 0});
        world.CreateObject("Part", parent).AddComponent<MeshRenderer>();
    }
    for (const char* side : {"l", "r"}) {
        // From the head, two steps up pass neck_01 and reach spine_03, where both clavicles
        // attach. Adding a bone after the neck would move the arms. With seven bones a side, the
        // rig has 6 + 2 x 7 = 20.
        Transform* arm = &world.CreateObject(std::string("clavicle_") + side, parent->parent()->parent()).transform();
        for (const char* bone : {"upperarm_", "lowerarm_", "hand_"}) {
            arm = &world.CreateObject(std::string(bone) + side, arm).transform();
            arm->SetLocalPosition({0, -0.3f, 0});
            world.CreateObject("Part", arm).AddComponent<MeshRenderer>();
        }
        Transform* leg = &model.transform();
        for (const char* bone : {"thigh_", "calf_", "foot_"}) {
            leg = &world.CreateObject(std::string(bone) + side, leg).transform();
            leg->SetLocalPosition({0, -0.45f, 0});
            world.CreateObject("Part", leg).AddComponent<MeshRenderer>();
        }
    }
    // Set after the whole rig exists, so the bones are there whenever the animator looks for them.
    animator.SetController(AnimatorController::Parse(text.str(), "Killer.json", error));
    auto& controller = killer.AddComponent<Humanoid::Agent::NavigationController>();
    Humanoid::Agent::NavigationController::NavSpeedSetting walk, run;
    // Walk keeps the defaults of its other fields; run must set its own Speed, since that is the
    // value SetSpeed is called with.
    walk.animatorSpeed = run.animatorSpeed = 1;
    run.Speed = Humanoid::Agent::NavigationController::SpeedNav::Run;
    run.CurrentSpeed = 1;
    run.navAgentSpeed = 3.2f;
    controller.NavSpeedSettings = {walk, run};
    // The animator sits on the child model, not on the killer, so the controller and the motor are
    // both handed it explicitly.
    controller.animator = &animator;
    killer.GetComponent<Humanoid::Motor2d>()->animator = &animator;
    killer.AddComponent<AgentLinkMover>();
    killer.SetActive(true);
    return controller;
}

// Physics boxes for the navigation storey (floor and walls), so a body walking it stands on ground.
inline void StoreyColliders(World& world, const NavBuildSource& storey) {
    // Relies on every box being eight consecutive vertices. An incomplete group at the end is
    // ignored, and an empty list makes no boxes.
    for (size_t i = 0; i + 8 <= storey.vertices.size(); i += 8) {
        // Seeded from the first corner: starting from zero would stretch a box that lies away from
        // the origin.
        Vector3 lo = storey.vertices[i], hi = storey.vertices[i];
        for (size_t k = i; k < i + 8; ++k) {
            lo = Vector3::Min(lo, storey.vertices[k]);
            hi = Vector3::Max(hi, storey.vertices[k]);
        }
        GameObject& box = world.CreateObject("StoreyBox");
        // Corners (0, 0, 0) and (4, 3, 0.2) give a centre of (2, 1.5, 0.1) and a size of (4, 3,
        // 0.2). The result is axis-aligned, so a rotated box would become its bounds.
        box.transform().SetPosition((lo + hi) * 0.5f);
        box.AddComponent<BoxCollider>().SetSize(hi - lo);
    }
}

} // namespace nh::bench
