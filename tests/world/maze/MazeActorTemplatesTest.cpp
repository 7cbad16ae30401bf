/*
 * Instantiates whole templates, runs them through frames of the maze world, and judges the result
 * by the name of the sprite that each object shows. A template, animator or sheet that no longer
 * fits the others therefore appears as a wrong frame name or as a logged warning, and both tests
 * demand zero warnings. Objects get two frames to start before the avatar is made alive, since the
 * scripts have to be running before keys and events can act on them.
 */
#include "engine/data/Instantiate.h"
#include "tests/world/maze/MazeFixture.h"

namespace nh::test {
namespace {

// The shipped actor templates, their sprite sheets and animators, played together.
class MazeActorTemplatesTest : public MazeFixture {
protected:
    // The name and the collected log go into the failure message, so a template that cannot be
    // built reports whatever was logged on the way.
    GameObject& Made(std::string_view name, Vector2 at = {}) {
        GameObject* go = InstantiateTemplate(name, nullptr, {at.x, at.y, 0}, Quaternion::identity());
        EXPECT_TRUE(go) << name << ": " << Logged();
        return *go;
    }
    std::string Logged() const {
        std::string out;
        for (const LogLine& line : log.lines()) out += line.text + "\n";
        return out;
    }
    // Gives an empty string both for an object without a renderer and for a renderer without a
    // sprite, so the comparison fails with readable text.
    static std::string Shown(const GameObject& go) {
        const auto* sprite = go.GetComponent<SpriteRenderer>();
        return sprite && sprite->sprite ? sprite->sprite->name : "";
    }
};

TEST_F(MazeActorTemplatesTest, TheAvatarsFramesFollowItsWalkAndItsDeath) {
    OpenGrid();
    GameObject& avatar = Made("MazeAvatar");
    Mirel& mirel = *avatar.GetComponent<Mirel>();
    Steps(2);
    mirel.Alive();
    mirel.InputToggle = true;
    Steps(2);
    EXPECT_EQ(Shown(avatar), "maze/mirel-walk#Down1");
    struct Case {
        const char* key;
        const char* frame;
    };
    for (const Case& c : {Case{"D", "Right"}, Case{"A", "Left"}, Case{"W", "Up"}, Case{"S", "Down"}}) {
        keys().KeyDown(c.key);
        Steps(3);
        // rfind with position 0 is a starts-with test. Either frame of the step passes here,
        // because after three frames only the direction matters.
        EXPECT_EQ(Shown(avatar).rfind(std::string("maze/mirel-walk#") + c.frame, 0), 0u)
            << c.key << ": " << Shown(avatar);
        Seconds(0.25f); // the second frame of the step
        EXPECT_EQ(Shown(avatar), std::string("maze/mirel-walk#") + c.frame + "2") << c.key;
        keys().KeyUp(c.key);
        Steps(2);
    }
    EXPECT_EQ(Shown(avatar), "maze/mirel-walk#Down1"); // standing
    ZuvKiller::KillPlayerEvent.Raise();
    Steps(1);
    EXPECT_EQ(Shown(avatar), "maze/mirel-walk#Dead1");
    EXPECT_EQ(Plays("MazeDeath"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << Logged();
}

TEST_F(MazeActorTemplatesTest, ASpawnTileOpensTheDoorAndReleasesTheKillerWhoWalksTowardsTheAvatar) {
    OpenGrid();
    GameObject& avatar = Made("MazeAvatar", {-6, 0});
    GameObject& killer = Made("MazeKiller");
    GameObject& door = Made("MazeKillerDoor", {4, 1});
    GameObject& tile = Made("MazeSpawnTile", {0, 0});
    tile.transform().Find("SpawnAt")->SetPosition({4, 0.5f, 0});
    ZuvSpawnPt& point = *tile.GetComponent<ZuvSpawnPt>();
    // Takes chance out of the test, so stepping on the tile has to raise the spawn.
    point.spawnProb = Probability::Type::Always100;
    killer.GetComponent<ZuvKiller>()->player = avatar.GetComponent<Mirel>();
    Steps(2);
    killer.GetComponent<ZuvKiller>()->SetPathTarget(&avatar.transform());
    avatar.GetComponent<Mirel>()->Alive();
    point.SubscribeEvents();
    EXPECT_FALSE(killer.activeSelf());
    EXPECT_EQ(Shown(door), "maze/killer-door#Closed");
    avatar.transform().SetPosition({0, 0, 0});
    Steps(2);
    // Two frames on the tile are enough to set it off. Moving back to -6 puts the avatar 10 units
    // left of the spawn point at 4, so the killer has a clear way to walk.
    avatar.transform().SetPosition({-6, 0, 0});
    ASSERT_EQ(spawns.size(), 1u);
    Seconds(0.5f);
    EXPECT_EQ(Shown(door), "maze/killer-door#Open3");
    EXPECT_TRUE(killer.activeSelf());
    Seconds(1);
    // Starting from x = 4, the killer must have covered more than one unit to the left.
    EXPECT_LT(killer.transform().position().x, 3.0f);
    EXPECT_EQ(Shown(killer).rfind("maze/killer-walk#Left", 0), 0u) << Shown(killer);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << Logged();
}

} // namespace
} // namespace nh::test
