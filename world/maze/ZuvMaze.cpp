/*
 * Builds a maze out of a character layout and makes it ready for each load. On waking, a maze that
 * has a layout creates its rooms, tiles, triggers, doorways and path grid as child objects. The
 * controller then calls SetReferences at each load to collect key and exit points, colour the
 * walls and switch the triggers back on, and ResetSprites alone between lives if the maze asks for
 * it. Tags and the wall layer join the two halves: building sets them and gathering searches by
 * them, so a name changed in one place must change in the other.
 */
#include "world/maze/ZuvMaze.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string>

#include "core/util/TransformExtentions.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/nav/GridGraph.h"
#include "engine/object/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "world/maze/EventTrigger2d.h"
#include "world/maze/HealthPickupZuv.h"
#include "world/maze/RoomChangeZuv.h"
#include "world/maze/ScareSoundTriggerZuv.h"
#include "world/maze/TileVisibleWhenPlayerClose.h"
#include "world/maze/ZuvSpawnPt.h"

using ZuvMazeRoom = ZuvMaze::Room;
NH_REGISTER(ZuvMazeRoom, "ZuvMaze.Room")
    .Field("room", &ZuvMaze::Room::room)
    .Field("CameraPt", &ZuvMaze::Room::CameraPt);

NH_REGISTER(ZuvMaze, "ZuvMaze")
    .Field("MazeColor", &ZuvMaze::MazeColor)
    .Field("TextDisplayBetweenLevels", &ZuvMaze::TextDisplayBetweenLevels)
    .Field("TurnOffSpritesEachLife", &ZuvMaze::TurnOffSpritesEachLife)
    .Field("ChaseTime", &ZuvMaze::ChaseTime)
    .Field("ChaseSpeed", &ZuvMaze::ChaseSpeed)
    .Field("SafeTime", &ZuvMaze::SafeTime)
    .Field("Rooms", &ZuvMaze::Rooms)
    .Field("StartPt", &ZuvMaze::StartPt)
    .Field("StartingRoom", &ZuvMaze::StartingRoom)
    .Field("layout", &ZuvMaze::layout)
    .Field("EndTriggerEvent", &ZuvMaze::EndTriggerEvent)
    .Op("SetReferences", &ZuvMaze::SetReferences)
    .Op("ResetSprites", &ZuvMaze::ResetSprites);

namespace {

// Walls are put on this layer, found by it for colouring and treated by the path grid as
// obstacles, so all three uses must share the one name.
constexpr const char* WallLayer = "ScenarioCollision";
// Doors share the walls' layer, and this tag is what keeps the maze colour off them.
constexpr const char* KillerDoorTag = "KillerDoorZuv";

// The maze's sprites: one picture a tile, whatever its size in pixels.
class SpriteSet {
public:
    // A failed load is stored as well, as an empty sprite, so a missing picture is looked for and
    // warned about once per build and not once per tile.
    std::shared_ptr<nh::Sprite> Get(const std::string& name) {
        auto found = sprites_.find(name);
        if (found != sprites_.end()) return found->second;
        std::string error;
        std::shared_ptr<nh::Sprite> sprite;
        if (auto texture = nh::Texture2D::Load("maze/" + name, &error)) {
            texture->filterMode = nh::FilterMode::Point; // pixel art stays sharp on the cabinet screen
            texture->mipMaps = false;
            // Pixels per unit equal the picture's width, so 16 pixels across make 16 / 16 = 1
            // unit, one tile. The lower limit of 1 keeps the scale from being zero.
            sprite = nh::Sprite::Create(texture, static_cast<float>(std::max(1, texture->width())));
        } else
            nh::Log::Warning("ZuvMaze: no sprite \"maze/", name, "\": ", error);
        sprites_[name] = sprite;
        return sprite;
    }

private:
    std::map<std::string, std::shared_ptr<nh::Sprite>> sprites_;
};

// The position is relative to the parent, so {0, 0} under a wall puts a door exactly on that wall.
nh::GameObject& Tile(nh::GameObject& parent, std::string name, nh::Vector2 at) {
    nh::GameObject& tile = parent.world().CreateObject(std::move(name), &parent.transform());
    tile.transform().SetLocalPosition({at.x, at.y, 0});
    return tile;
}

// Higher orders are drawn on top: the floor at -10, walls at 0, doors and pickups at 1.
nh::SpriteRenderer& Draw(nh::GameObject& object, SpriteSet& sprites, const std::string& name, int order) {
    auto& renderer = object.AddComponent<nh::SpriteRenderer>();
    renderer.sprite = sprites.Get(name);
    renderer.sortingOrder = order;
    return renderer;
}

nh::BoxCollider2D& Box(nh::GameObject& object, bool trigger, float size = 1.0f) {
    auto& box = object.AddComponent<nh::BoxCollider2D>();
    box.SetSize({size, size});
    box.SetIsTrigger(trigger);
    return box;
}

} // namespace

// Without a layout nothing is built, and the maze keeps the values and rooms it was given.
void ZuvMaze::Awake() {
    if (layout) Build(*layout);
}

void ZuvMaze::Build(const ZuvMazeLayout& maze) {
    MazeColor = maze.color;
    TurnOffSpritesEachLife = maze.turnOffSpritesEachLife;
    ChaseTime = maze.chaseTime;
    ChaseSpeed = maze.chaseSpeed;
    SafeTime = maze.safeTime;
    StartingRoom = maze.startingRoom;
    // Rooms are added in layout order, so a place in this list equals the layout index that
    // doorways carry and RoomChange expects.
    Rooms.clear();

    nh::GameObject& root = gameObject();
    const int wallLayer = nh::LayerMask::NameToLayer(WallLayer);
    SpriteSet sprites;
    for (size_t index = 0; index < maze.rooms.size(); ++index) {
        const ZuvMazeLayout::Room& plan = maze.rooms[index];
        const std::string roomName = "Room" + std::to_string(index);
        nh::GameObject& room = root.world().CreateObject(roomName, &root.transform());
        // Rows run downwards while y grows upwards, so half a tile left and up from the first
        // tile's centre is the room's corner. A first centre of (3.5, -2.5) gives the corner (3,
        // -2), and a room 10 wide and 8 high then has its centre at (8, -6).
        const nh::Vector2 topLeft = maze.TileCentre(plan, 0, 0) - nh::Vector2{0.5f, -0.5f};
        const nh::Vector2 centre = topLeft + nh::Vector2{plan.width() * 0.5f, -plan.height() * 0.5f};

        nh::GameObject& camera = Tile(root, roomName + "Camera", centre);
        // Raising the camera by half the HUD height makes the room sit lower in the view, which
        // leaves space above it.
        camera.transform().SetLocalPosition({centre.x, centre.y + HudHeight * 0.5f, -CameraDistance});
        Rooms.push_back({&room, &camera.transform()});

        nh::GameObject& floor = Tile(room, "Floor", centre);
        // A single one-tile picture is stretched over the whole room instead of laying one floor
        // object per tile.
        floor.transform().SetLocalScale({static_cast<float>(plan.width()), static_cast<float>(plan.height()), 1});
        Draw(floor, sprites, "floor", -10);

        // Spawn tiles send the killer out at the nearest exit tile of their room.
        std::vector<nh::Transform*> killerOuts;
        // A pass of its own before the main one, because a spawn tile may be read before the exit
        // tile it needs.
        for (int row = 0; row < plan.height(); ++row)
            for (int column = 0; column < plan.width(); ++column)
                if (plan.rows[size_t(row)][size_t(column)] == 'o')
                    killerOuts.push_back(&Tile(room, "KillerOut", maze.TileCentre(plan, column, row)).transform());

        for (int row = 0; row < plan.height(); ++row)
            for (int column = 0; column < plan.width(); ++column) {
                const nh::Vector2 at = maze.TileCentre(plan, column, row);
                // Characters without a case here, among them the 'o' tiles already placed above,
                // leave bare floor.
                switch (plan.rows[size_t(row)][size_t(column)]) {
                case '#':
                case 'f':
                case 'D': {
                    const char tile = plan.rows[size_t(row)][size_t(column)];
                    nh::GameObject& wall = Tile(room, "Wall", at);
                    // A negative number means the project has no such layer; the wall then stays
                    // on its default one.
                    if (wallLayer >= 0) wall.SetLayer(wallLayer);
                    Draw(wall, sprites, "wall", 0).color = MazeColor;
                    Box(wall, false);
                    if (tile == 'f') wall.AddComponent<TileVisibleWhenPlayerClose>().distance = maze.fogDistance;
                    if (tile == 'D') {
                        // The door keeps its own colour and shows only once the killer bursts out.
                        nh::GameObject& door = Tile(wall, "KillerDoor", {0, 0});
                        if (wallLayer >= 0) door.SetLayer(wallLayer);
                        door.SetTag(KillerDoorTag);
                        // Only the renderer is off. The door object stays active, so it can still
                        // be found by its tag.
                        Draw(door, sprites, "door", 1).SetEnabled(false);
                        // Bursting open plays the door's frames.
                        std::string error;
                        if (auto opening = nh::AnimatorController::Load("MazeKillerDoor", error))
                            door.AddComponent<nh::Animator>().SetController(opening);
                        else
                            nh::Log::Warning("ZuvMaze: the killer door plays no opening: ", error);
                    }
                    break;
                }
                // There is one start for the whole maze, so if several tiles are marked the last
                // one read counts.
                case 'S': StartPt = &Tile(root, "StartPt", at).transform(); break;
                // An unseen marker: SetReferences finds it by the tag, and the controller may move
                // a key onto it.
                case 'K': Tile(room, "KeyPt", at).SetTag("KeyPtZuv"); break;
                case 'E': {
                    nh::GameObject& point = Tile(room, "ExitPt", at);
                    point.SetTag("ExitPtZuv");
                    // Each possible exit shows a hatch, and the controller hides the one it
                    // replaces with the real exit.
                    Draw(point, sprites, "hatch", 1);
                    break;
                }
                case 'H': {
                    nh::GameObject& heart = Tile(room, "HealthPickup", at);
                    Draw(heart, sprites, "heart", 1);
                    Box(heart, true, 0.6f);
                    heart.AddComponent<HealthPickupZuv>().lives = maze.healthLives;
                    break;
                }
                case '?': {
                    nh::GameObject& scare = Tile(room, "ScareTrigger", at);
                    Draw(scare, sprites, "scare", 1);
                    Box(scare, true, 0.8f);
                    scare.AddComponent<ScareSoundTriggerZuv>().prob = maze.scareChance;
                    break;
                }
                case '*': {
                    nh::GameObject& spawn = Tile(room, "SpawnPt", at);
                    Draw(spawn, sprites, "scare", 1);
                    Box(spawn, true, 0.8f);
                    auto& point = spawn.AddComponent<ZuvSpawnPt>();
                    point.spawnProb = maze.spawnChance;
                    point.winddown = maze.winddown;
                    nh::Transform* nearest = nullptr;
                    float best = 0;
                    for (nh::Transform* out : killerOuts) {
                        // Squared distances order the same way as true ones, so no root is needed:
                        // exits 3 and 5 tiles away compare as 9 and 25.
                        const float d = (out->position() - spawn.transform().position()).sqrMagnitude();
                        // The first exit is taken whatever its distance, and on a tie the earlier
                        // one stays. A room without exit tiles leaves the spawn point's target
                        // empty.
                        if (!nearest || d < best) nearest = out, best = d;
                    }
                    point.spawnPt = nearest;
                    break;
                }
                case '+': {
                    // Doorways stay live whichever room shows, so they hang under the maze itself.
                    nh::GameObject& doorway = Tile(root, "Doorway" + std::to_string(index), at);
                    Box(doorway, true, 0.5f);
                    // The number is that of the room the tile belongs to, not of a neighbour.
                    // Stepping from room 0 onto a doorway drawn in room 1 therefore shows room 1.
                    doorway.AddComponent<RoomChangeZuv>().roomNext = static_cast<int>(index);
                    break;
                }
                case 'X': {
                    nh::GameObject& way = Tile(room, "WayOut", at);
                    Draw(way, sprites, "wayout", 1);
                    Box(way, true, 0.6f);
                    way.AddComponent<EventTrigger2d>().TriggerEnterEvent = EndTriggerEvent;
                    break;
                }
                default: break;
                }
            }
    }
    // The killer's paths run over a grid covering every room; the controller rescans it with each
    // room shown, so only the shown walls block.
    if (!root.GetComponent<nh::GridGraph>()) {
        // Starting from the opposite extremes lets the first room set all four edges. Rooms at
        // column 0, 10 wide, and column 10, 12 wide, give left 0 and right 22, so the grid is 22
        // wide with its centre at 11. The vertical centre is negated because layout rows count
        // downwards.
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (const ZuvMazeLayout::Room& plan : maze.rooms) {
            left = std::min(left, plan.originX);
            top = std::min(top, plan.originY);
            right = std::max(right, plan.originX + plan.width());
            bottom = std::max(bottom, plan.originY + plan.height());
        }
        auto& grid = root.AddComponent<nh::GridGraph>();
        grid.width = right - left;
        grid.depth = bottom - top;
        grid.center = {(left + right) * 0.5f, -(top + bottom) * 0.5f};
        grid.obstacleLayers = {WallLayer};
    }
    if (!maze.betweenLevelsText.empty()) {
        // The starting room must be a valid index into the layout's rooms, as it is used here
        // without a check.
        const ZuvMazeLayout::Room& first = maze.rooms[size_t(maze.startingRoom)];
        // The shift goes from the middle tile's centre to its upper left corner, which is the
        // exact middle of a room with even sides: of 10 columns, tile 5 begins where the first
        // five end.
        nh::GameObject& text =
            Tile(root, "BetweenLevelsText",
                 maze.TileCentre(first, first.width() / 2, first.height() / 2) + nh::Vector2{-0.5f, 0.5f});
        auto& mesh = text.AddComponent<nh::TextMesh>();
        mesh.text = maze.betweenLevelsText;
        mesh.anchor = nh::TextAnchor::MiddleCenter;
        mesh.characterSize = 15.0f;
        mesh.color = maze.color;
        // Hidden until LoadMazeRoutine shows it for its two seconds.
        text.SetActive(false);
        TextDisplayBetweenLevels = &text;
    }
}

// Runs at every load of the maze, so each step must bear repeating. It is called before the maze
// is switched on, which is why the searches below ask for inactive objects too.
void ZuvMaze::SetReferences() {
    const auto gather = [this](const char* tag, std::vector<nh::Ref<nh::Transform>>& list) {
        for (nh::GameObject* point : TransformExtentions::FindGameObjectsByTagInChildren(transform(), tag)) {
            bool known = false;
            // Points already listed are passed over. A second load would otherwise enter each one
            // twice, and two keys could then land on the same spot.
            for (const auto& kept : list) known |= kept.Get() == &point->transform();
            if (!known) list.emplace_back(&point->transform());
        }
    };
    gather("KeyPtZuv", KeyPts);
    gather("ExitPtZuv", ExitPts);

    const int wallLayer = nh::LayerMask::NameToLayer(WallLayer);
    for (nh::SpriteRenderer* sprite : gameObject().GetComponentsInChildren<nh::SpriteRenderer>(true))
        if (wallLayer >= 0 && sprite->gameObject().layer() == wallLayer &&
            !sprite->gameObject().CompareTag(KillerDoorTag))
            sprite->color = MazeColor;
    ResetSprites();
    for (ZuvSpawnPt* spawn : gameObject().GetComponentsInChildren<ZuvSpawnPt>(true)) {
        // Colliders go back on in case one was switched off since the last load, so spawn points
        // and scare tiles can fire again on a new visit.
        if (auto* collider = spawn->gameObject().GetComponent<nh::Collider2D>()) collider->SetEnabled(true);
        spawn->SubscribeEvents();
    }
    for (ScareSoundTriggerZuv* scare : gameObject().GetComponentsInChildren<ScareSoundTriggerZuv>(true))
        if (auto* collider = scare->gameObject().GetComponent<nh::Collider2D>()) collider->SetEnabled(true);
}

// Reaches the tiles of hidden rooms as well as the shown one, so a room entered later has been
// reset too.
void ZuvMaze::ResetSprites() {
    for (TileVisibleWhenPlayerClose* tile : gameObject().GetComponentsInChildren<TileVisibleWhenPlayerClose>(true))
        tile->Reset();
}
