#pragma once

#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/reflect/SceneEvent.h"
#include "world/maze/ZuvMazeLayout.h"

// One maze of the arcade mini-game: a tree of rooms with wall sprites, key and exit points, killer
// doors and spawn points, scare triggers, health pick-ups and doorways. The controller shows one maze
// at a time. With a `layout` the tree is built from that file when the maze is created (the file's
// settings replace the fields below); without one the scene authors the tree itself.
class ZuvMaze : public nh::Component {
public:
    struct Room {
        nh::Ref<nh::GameObject> room;
        nh::Ref<nh::Transform> CameraPt;
    };

    nh::Color MazeColor = nh::Color::white();
    nh::Ref<nh::GameObject> TextDisplayBetweenLevels;
    bool TurnOffSpritesEachLife = false;
    nh::Vector2 ChaseTime{5, 10};
    float ChaseSpeed = 3;
    float SafeTime = 5;
    std::vector<Room> Rooms;
    std::vector<nh::Ref<nh::Transform>> KeyPts;
    std::vector<nh::Ref<nh::Transform>> ExitPts;
    nh::Ref<nh::Transform> StartPt;
    int StartingRoom = 0;

    std::shared_ptr<ZuvMazeLayout> layout;
    nh::SceneEvent EndTriggerEvent; // what the layout's way-out tiles call (the controller's Ending)

    // Gathers the key and exit points (each once, however often the maze loads), tints the walls,
    // hides the fog and wakes the spawn points and scare triggers.
    void SetReferences();
    // Every fog tile below the maze hides again, inactive ones included.
    void ResetSprites();
    // Builds the rooms and their tiles under this object and takes the layout's settings.
    void Build(const ZuvMazeLayout& layout);

    // How far in front of the maze's plane a room's camera point stands.
    static constexpr float CameraDistance = 10.0f;
    // The strip above a room that the camera leaves for the score, lives and keys.
    static constexpr float HudHeight = 2.0f;

protected:
    void Awake() override;
};
