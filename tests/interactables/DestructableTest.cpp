/*
 * Checks breakable objects together with the pool that lends them their hit and explosion effects.
 * The fixture writes small effect templates to a scratch folder and points the resource loader at
 * it, so the pool makes real copies without the shipped assets. Damage travels as a global message
 * that names a collider, and each breakable reacts only to its own. On top of the common behaviour
 * the tests cover lamps in pairs, televisions that count towards an achievement, door panels, the
 * reusable explosion and the splatter trigger. Static counts, the censorship flag and the resource
 * root are shared state that the fixture sets up for each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/achievements/AchievementManager.h"
#include "core/hub/Message.h"
#include "core/modes/CensoredManager.h"
#include "engine/base/Random.h"
#include "engine/data/Resources.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/VideoPlayer.h"
#include "flow/decl/SavingManager.h"
#include "interactables/DoorDestructable.h"
#include "interactables/LightDestructable.h"
#include "interactables/MeatSplatterTrigger.h"
#include "interactables/MoveInteractable.h"
#include "interactables/ObjectPooler.h"
#include "interactables/ReuseableExplosion.h"
#include "interactables/TelevisionSmash.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// Pooled effect templates in a scratch assets folder: "Spark" (tag "Hit") and "Boom" (tag "Explosion").
class Destructibles : public WorldFixture {
protected:
    Destructibles() {
        // One folder per process and fixture: test programs run side by side, and an address alone repeats
        // from process to process.
        static int serial = 0;
        root = std::filesystem::temp_directory_path() /
               ("nh-pool-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(root / "templates");
        Write("layers.json", R"({"version": 1, "layers": ["Default"]})");
        Write("templates/Spark.template.json", R"({"version": 1, "root": {"name": "Spark", "tag": "Hit"}})");
        Write("templates/Boom.template.json", R"({"version": 1, "root": {"name": "Boom", "tag": "Explosion"}})");
        Write("templates/Smoke.template.json", R"({"version": 1, "root": {"name": "Smoke", "tag": "Hit",
            "components": [{"type": "ParticleSystem", "playOnAwake": false}]}})");
        // The resource root is global, so the old one is kept and put back by the destructor
        // before the scratch folder is deleted.
        previousRoot = Resources::Root();
        Resources::SetRoot(root.string());
        SavingManagerStatics::destroyedTVs = 0;
        CensoredManager::globalIsCensored = false;
    }
    ~Destructibles() override {
        Resources::SetRoot(previousRoot);
        std::filesystem::remove_all(root);
        // Tests switch censorship on, and one that ends with it on would otherwise change how
        // objects break in the next.
        CensoredManager::globalIsCensored = false;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything tries to load it.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    ObjectPooler& Pool(std::vector<PoolItem> items) {
        GameObject& go = Make("Pool");
        // The pooler must not wake before its list is set, since it fills itself from that list.
        // The step after activation gives it the chance to do so.
        go.SetActive(false);
        auto& pool = go.AddComponent<ObjectPooler>();
        pool.itemsToPool = std::move(items);
        go.SetActive(true);
        Step();
        return pool;
    }
    static int ActiveCount(const ObjectPooler& pool, std::string_view tag) {
        int n = 0;
        for (const auto& ref : pool.poolList)
            if (ref.Get() && ref.Get()->CompareTag(tag) && ref.Get()->activeInHierarchy()) ++n;
        return n;
    }

    // A breakable box with its own collider and renderer, started.
    template <class T = Destructable>
    T& Breakable(std::string name = "Crate") {
        GameObject& go = Make(std::move(name));
        // Damage messages are matched by collider, so each breakable needs one of its own. The
        // step at the end lets the component start before it is hit.
        go.AddComponent<BoxCollider>();
        go.AddComponent<MeshRenderer>();
        auto& d = go.AddComponent<T>();
        Step();
        return d;
    }
    // Sends the damage to every listener, with the target's collider as the address. Raising the
    // same message with another collider, or with none, tests that a breakable ignores it.
    static void Hit(Component& target, float damage, Vector3 at = {1, 2, 3}) {
        Message::GunDamageEvent.Raise(target.gameObject().GetComponent<Collider>(), damage, at);
    }

    std::filesystem::path root;
    std::string previousRoot;
};

TEST_F(Destructibles, PoolLendsFreeObjectsByTagAndGrowsOnlyWhenAllowed) {
    // An entry holds an id, a template name, a count and whether it may grow. The id and the
    // template's tag differ here, which lets the test tell which of them a lookup uses.
    ObjectPooler& pool = Pool({{"sparks", "Spark", 2, false}, {"booms", "Boom", 1, true}});
    ASSERT_EQ(pool.poolList.size(), 3u);
    for (const auto& ref : pool.poolList) {
        EXPECT_FALSE(ref.Get()->activeSelf());
        EXPECT_EQ(ref.Get()->Parent(), &pool.gameObject());
    }
    // Free objects match by tag only, never by the entry's id.
    EXPECT_EQ(pool.GetPooledObject("sparks"), nullptr);
    for (int i = 0; i < 2; ++i) {
        GameObject* spark = pool.GetPooledObject("Hit");
        ASSERT_NE(spark, nullptr);
        // Lending does not activate an object, and an inactive one still counts as free. Without
        // this call the next request could return the same spark again.
        spark->SetActive(true);
    }
    EXPECT_EQ(pool.GetPooledObject("Hit"), nullptr) << "exhausted and not allowed to grow";
    EXPECT_EQ(pool.poolList.size(), 3u);

    pool.GetPooledObject("Explosion")->SetActive(true);
    // The only explosion is in use, so this request has to create a new one. It arrives inactive,
    // like one taken from stock.
    GameObject* grown = pool.GetPooledObject("Explosion"); // by the template's tag
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(grown->activeSelf());
    EXPECT_EQ(pool.poolList.size(), 4u);
    // Takes the last free explosion, so the request by id below can be met only by growing.
    grown->SetActive(true);
    ASSERT_NE(pool.GetPooledObject("booms"), nullptr) << "growth also matches the entry's id";
    EXPECT_EQ(pool.poolList.size(), 5u);
}

TEST_F(Destructibles, FillingThePoolLeavesTheRunsRandomSequenceAlone) {
    const RandomState before = Random::state();
    // The template carries a particle system and three copies are made, yet the random state has
    // to match the saved one exactly.
    ObjectPooler& pool = Pool({{"smoke", "Smoke", 3, false}});
    ASSERT_EQ(pool.poolList.size(), 3u);
    EXPECT_EQ(Random::state(), before) << "a seed replays the same with or without the pool";
}

TEST_F(Destructibles, TakingManySkipsWhatThePoolCannotGive) {
    ObjectPooler& pool = Pool({{"sparks", "Spark", 2, false}});
    // Asks for five from a pool of two that may not grow. The result holds just the two, without
    // null entries, and unlike a single loan they come back already active.
    const auto taken = pool.GetMultiplePooledObjects(5, "Hit");
    ASSERT_EQ(taken.size(), 2u);
    for (GameObject* go : taken) EXPECT_TRUE(go->activeSelf());
}

TEST_F(Destructibles, SecondPoolerRemovesItselfAndKeepsTheFirst) {
    ObjectPooler& first = Pool({});
    GameObject& other = Make("Pool2");
    other.AddComponent<ObjectPooler>();
    // Gives the second pooler time to remove itself. Only the component goes; its object remains
    // and can still be queried.
    Step();
    EXPECT_EQ(ObjectPooler::instance.Get(), &first);
    EXPECT_EQ(other.GetComponent<ObjectPooler>(), nullptr);
}

TEST_F(Destructibles, SurvivingHitShowsHitEffectAndFatalHitDestroys) {
    ObjectPooler& pool = Pool({{"", "Spark", 1, false}, {"", "Boom", 1, false}});
    auto& crate = Breakable();
    auto broken = std::make_shared<Material>("Standard");
    crate.brokenMaterials = {broken};
    int fired = 0;
    crate.eventOnDestroyed.AddListener([&] { ++fired; });
    // Neither a hit without a collider nor one on somebody else's collider may reach the crate.
    Message::GunDamageEvent.Raise(nullptr, 50.0f, Vector3{});
    Hit(Make("Elsewhere").AddComponent<BoxCollider>(), 50);
    EXPECT_FLOAT_EQ(crate.totalHP, 100) << "hits on other colliders change nothing";

    // The crate starts with 100 points, so 50 leaves it alive and a second 50 brings it to exactly
    // 0, which already counts as destroyed.
    Hit(crate, 50, {1, 2, 3});
    GameObject* spark = pool.poolList[0].Get();
    EXPECT_TRUE(spark->activeSelf());
    EXPECT_EQ(spark->transform().position(), (Vector3{1, 2, 3}));
    EXPECT_FALSE(crate.damaged);

    Hit(crate, 50, {4, 5, 6});
    EXPECT_TRUE(crate.GetDamanged());
    EXPECT_TRUE(pool.poolList[1].Get()->activeSelf());
    EXPECT_EQ(pool.poolList[1].Get()->transform().position(), (Vector3{4, 5, 6}));
    EXPECT_EQ(crate.Mesh.Get()->sharedMaterials().at(0), broken);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(crate.gameObject().activeSelf()) << "broken into pieces";
}

TEST_F(Destructibles, ExhaustedPoolMeansNoEffectAndTheDestructionStillHappens) {
    Pool({});
    auto& crate = Breakable();
    // Breaking into pieces deactivates the object. Tests that go on hitting or inspecting a broken
    // one turn it off.
    crate.explodeIntoPieces = false;
    Hit(crate, 40);
    // 40 and 60 use up the 100 points, so the first hit asks for a hit effect and the second for
    // an explosion. Both requests come back empty and must only log a warning.
    Hit(crate, 60);
    EXPECT_TRUE(crate.damaged);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no pooled \"Hit\" effect"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no pooled \"Explosion\" effect"));
}

TEST_F(Destructibles, RepeatedDestructionOnlyWhenAllowedAndNoneUnderCensorship) {
    auto& once = Breakable("Once");
    auto& again = Breakable("Again");
    auto& exempt = Breakable("Exempt");
    for (Destructable* d : {&once, &again, &exempt}) d->explodeIntoPieces = false;
    again.canDamangeMultipleTimes = true;
    exempt.ignoreIfCensored = true;
    int onceFired = 0, againFired = 0;
    once.eventOnDestroyed.AddListener([&] { ++onceFired; });
    again.eventOnDestroyed.AddListener([&] { ++againFired; });
    // The second round hits objects that are already broken: one ignores it, while the other
    // raises its event again.
    for (int i = 0; i < 2; ++i) {
        Hit(once, 100);
        Hit(again, 100);
    }
    EXPECT_EQ(onceFired, 1);
    EXPECT_EQ(againFired, 2);
    EXPECT_FLOAT_EQ(once.totalHP, 0);

    CensoredManager::globalIsCensored = true;
    Hit(exempt, 100);
    // Censorship has to stop a forced destruction as well as a shot, and must leave the points
    // untouched.
    exempt.ForceDestroy();
    EXPECT_FALSE(exempt.damaged);
    EXPECT_FLOAT_EQ(exempt.totalHP, 100);
}

TEST_F(Destructibles, LoadRestoresDestroyedStateAndFiresTheEventAgain) {
    auto& crate = Breakable();
    int fired = 0;
    crate.eventOnDestroyed.AddListener([&] { ++fired; });
    // Loading an unbroken state must change nothing. Loading a broken one repeats the event, so
    // that whatever hangs on it is brought to the same state as after the real destruction.
    crate.DestructableLoad(false);
    EXPECT_TRUE(crate.gameObject().activeSelf());
    EXPECT_EQ(fired, 0);
    crate.DestructableLoad(true);
    EXPECT_TRUE(crate.damaged);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(crate.gameObject().activeSelf());
}

TEST_F(Destructibles, ShootingOneLampOfAPairRemovesBoth) {
    auto& lamp = Breakable<LightDestructable>("Lamp");
    auto& glow = Breakable<LightDestructable>("Glow");
    // Called on one lamp with the other's object, it links both directions.
    lamp.SetCounterpartForBoth(&glow.gameObject());
    EXPECT_EQ(glow.Counterpart.Get(), &lamp);
    Hit(lamp, 100);
    EXPECT_FALSE(lamp.gameObject().activeSelf());
    EXPECT_FALSE(glow.gameObject().activeSelf());
    EXPECT_TRUE(glow.damaged);
    // A destroyed lamp that is switched on again goes straight back off.
    glow.gameObject().SetActive(true);
    EXPECT_FALSE(glow.gameObject().activeSelf());
}

TEST_F(Destructibles, LoadingALampSetsItsCounterpartsFlag) {
    auto& lamp = Breakable<LightDestructable>("Lamp");
    auto& glow = Breakable<LightDestructable>("Glow");
    lamp.SetCounterpartForBoth(&glow.gameObject());
    // Unlike a shot, a load hides only the lamp it is called on and merely marks the other as
    // damaged.
    lamp.DestructableLoad(true);
    EXPECT_FALSE(lamp.gameObject().activeSelf());
    EXPECT_TRUE(glow.damaged);
    EXPECT_TRUE(glow.gameObject().activeSelf()) << "deactivated by its own load or its next enable";
}

TEST_F(Destructibles, TelevisionsCountOnlyWhenReallySmashedAndTheTwentyNinthUnlocks) {
    Make("Achievements").AddComponent<AchievementManager>();
    auto& censoredSet = Breakable<TelevisionSmash>("CensoredTV");
    censoredSet.ignoreIfCensored = true;
    // Censorship is on for this one hit only. The set is exempt under it, so it must neither break
    // nor count.
    CensoredManager::globalIsCensored = true;
    Hit(censoredSet, 100);
    CensoredManager::globalIsCensored = false;
    auto& tv = Breakable<TelevisionSmash>("TV");
    tv.gameObject().AddComponent<VideoPlayer>().Play();
    Hit(tv, 0.5f);
    EXPECT_EQ(SavingManagerStatics::destroyedTVs, 0) << "a censored set and a graze leave the count alone";
    EXPECT_FALSE(tv.damaged);

    // Starts just below the goal, so the next set is the 28th and shows that the achievement does
    // not come one too early.
    SavingManagerStatics::destroyedTVs = 27;
    // A hit of 1 is enough to break the set, where the earlier 0.5 was not.
    Hit(tv, 1);
    EXPECT_TRUE(tv.damaged);
    EXPECT_FALSE(tv.gameObject().GetComponent<VideoPlayer>()->isPlaying());
    EXPECT_EQ(SavingManagerStatics::destroyedTVs, 28);
    EXPECT_TRUE(log.Contains("TVS DESTROYED: 28"));
    EXPECT_FALSE(log.Contains("Death to WTX Achievement Unlocked called"));
    EXPECT_FALSE(log.Contains("Data DeathToWTX"));
    Hit(tv, 100);
    EXPECT_EQ(SavingManagerStatics::destroyedTVs, 28) << "a broken set counts once";

    // A fresh set is needed, because the broken one no longer adds to the count.
    Hit(Breakable<TelevisionSmash>("TV29"), 5);
    EXPECT_EQ(SavingManagerStatics::destroyedTVs, 29);
    EXPECT_TRUE(log.Contains("Death to WTX Achievement Unlocked called"));
    EXPECT_TRUE(log.Contains("Unlock achievement, try to get Data DeathToWTX"));
}

TEST_F(Destructibles, BrokenDoorPanelFreesItsDoor) {
    Make("Achievements").AddComponent<AchievementManager>();
    GameObject& doorObject = Make("Door");
    // Inactive while it is put together, so the door wakes already locked by canMove = false.
    doorObject.SetActive(false);
    doorObject.AddComponent<BoxCollider>();
    doorObject.AddComponent<Rigidbody>();
    auto& door = doorObject.AddComponent<OrsolinClone::MoveInteractable>();
    door.canMove = false;
    doorObject.SetActive(true);
    GameObject& panelObject = Make("Panel", &doorObject.transform());
    panelObject.AddComponent<BoxCollider>();
    auto& panel = panelObject.AddComponent<DoorDestructable>();
    panel.explodeIntoPieces = false;
    Step();
    ASSERT_EQ(panel.door.Get(), &door) << "found on the parent";
    Hit(panel, 60);
    EXPECT_FALSE(door.CanMove());
    // 60 leaves the panel standing at 40 points and the door locked. The second 60 breaks the
    // panel, which frees the door.
    Hit(panel, 60);
    EXPECT_TRUE(door.CanMove());
    EXPECT_TRUE(log.Contains("Unlock achievement, try to get Data Shortcut"));

    // Locks the door by hand, so that the load has something to undo although the panel is already
    // broken.
    door.SetCanMove(false);
    panel.DestructableLoad(true);
    EXPECT_TRUE(door.CanMove()) << "a load of the broken panel frees the door again";
}

TEST_F(Destructibles, PooledExplosionFlashesItsLightsAndReturnsItself) {
    GameObject& effect = Make("Effect");
    GameObject& flash = Make("Flash", &effect.transform());
    effect.SetActive(false);
    auto& explosion = effect.AddComponent<ReuseableExplosion>();
    // The lights are listed while the effect is inactive and their object is switched off, so
    // turning them on is the work of the effect's activation.
    explosion.lights = {&flash.AddComponent<Light>()};
    flash.SetActive(false);
    effect.SetActive(true);
    EXPECT_TRUE(flash.activeSelf());
    StepSeconds(0.2f);
    EXPECT_FALSE(flash.activeSelf());
    EXPECT_TRUE(effect.activeSelf());
    // After 3.2 s in all the effect has switched itself off. Since the pool treats inactive
    // objects as free, that is all it takes to return it.
    StepSeconds(3.0f);
    EXPECT_FALSE(effect.activeSelf()) << "free for the pool again";
}

TEST_F(Destructibles, SplatterWindsDownBetweenWeaponPasses) {
    GameObject& volume = Make("Splatter");
    auto& splatter = volume.AddComponent<MeatSplatterTrigger>();
    GameObject& weapon = Make("Cleaver");
    weapon.SetTag("KillerWeapon");
    auto& blade = weapon.AddComponent<BoxCollider>();
    auto& hand = Make("Hand").AddComponent<BoxCollider>();
    // The hand has no weapon tag, so its contact must not start anything.
    splatter.OnTriggerEnter(hand);
    EXPECT_FALSE(splatter.windingDown);
    splatter.OnTriggerEnter(blade);
    EXPECT_TRUE(splatter.windingDown);
    StepSeconds(0.2f);
    // A second pass during the wind-down must not disturb it. At the last check 0.55 s have gone
    // by since the first pass and 0.35 s since this one, and the wind-down has to be over.
    splatter.OnTriggerEnter(blade);
    EXPECT_TRUE(splatter.windingDown);
    StepSeconds(0.35f);
    EXPECT_FALSE(splatter.windingDown);
}

} // namespace
} // namespace nh::test
