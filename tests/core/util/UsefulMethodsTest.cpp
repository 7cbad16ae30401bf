/*
 * Checks a mixed set of helpers for angles, text, random choice, enums, component copying and clip
 * playback. Random results are either held to a range or predicted by a second generator with the
 * same seed, which works only while both draw the same number of times. Shade and Lamp are
 * registered with the reflection system because the enum and copy helpers work from registered
 * names and fields. The playback tests run routines on an audio source and learn the chosen index
 * from a callback.
 */
#include "core/util/UsefulMethods.h"

#include <gtest/gtest.h>

#include "core/util/EnumExtentions.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/WorldFixture.h"

// The gap between 2 and 5 matters: a random value must be one of the registered entries, never 3
// or 4.
enum class Shade { Dark = 0, Dim = 1, Bright = 2, Blinding = 5 };
NH_REGISTER_ENUM(Shade, {"Dark", Shade::Dark}, {"Dim", Shade::Dim}, {"Bright", Shade::Bright},
                 {"Blinding", Shade::Blinding});

namespace {

TEST(UsefulMethodsTest, AnglesFollowTheirWrapAndClampRules) {
    struct Case {
        float current, min, max, around, expected;
    };
    // The offset from around is clamped, then around and 360 are added. For 50 around 0 the offset
    // becomes 20 and the result 380; for 100 around 90 the offset 10 lies inside and gives 460;
    // 350 counts as -10 and returns 350.
    for (const Case& c : {Case{10, -20, 20, 0, 370}, Case{50, -20, 20, 0, 380}, Case{-50, -20, 20, 0, 340},
                          Case{350, -20, 20, 0, 350}, Case{100, -30, 30, 90, 460}}) {
        EXPECT_FLOAT_EQ(UsefulMethods::ClampAngle(c.current, c.min, c.max, c.around), c.expected) << c.current;
    }
    for (const auto& [angle, expected] : {std::pair{-30.f, 330.f}, {720.f, 0.f}, {359.f, 359.f}, {-390.f, 330.f}}) {
        EXPECT_FLOAT_EQ(UsefulMethods::WrapAngle(angle), expected) << angle;
    }
}

TEST(UsefulMethodsTest, TrimRemovesTheAffixAsOftenAsItRepeats) {
    EXPECT_EQ(UsefulMethods::TrimEnd("door__", "_"), "door");
    EXPECT_EQ(UsefulMethods::TrimEnd("door", "_"), "door");
    EXPECT_EQ(UsefulMethods::TrimEnd("door", ""), "door");
    EXPECT_EQ(UsefulMethods::TrimStart("ababkey", "ab"), "key");
    EXPECT_EQ(UsefulMethods::TrimStart("key", ""), "key");
}

TEST(UsefulMethodsTest, RandomIndexNoRepeatNeverRepeatsAndEndsWithOneChoice) {
    nh::Random::InitState(3);
    for (int i = 0; i < 100; ++i) {
        const int index = UsefulMethods::RandomIndexNoRepeat(1, 3);
        EXPECT_NE(index, 1);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 3);
    }
    // With one choice the excluded index is returned after all, and a count of 0 gives 0 as well,
    // so callers must check for an empty list before indexing.
    EXPECT_EQ(UsefulMethods::RandomIndexNoRepeat(0, 1), 0);
    EXPECT_EQ(UsefulMethods::RandomIndexNoRepeat(0, 0), 0);
}

TEST(UsefulMethodsTest, RandomPicksFromAnEmptyListGiveTheDefaultAndLog) {
    nh::LogCapture log;
    EXPECT_EQ(UsefulMethods::ArrayRandom(std::vector<int>{}), 0);
    EXPECT_TRUE(log.Contains(nh::LogLevel::Warning, "empty"));
    nh::Random::InitState(1);
    EXPECT_EQ(UsefulMethods::ArrayRandom(std::vector<int>{4}), 4);
}

TEST(UsefulMethodsTest, FindAndRemoveTakesTheMatchesOutInOrder) {
    std::vector<int> list{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(UsefulMethods::FindAndRemove(list, [](int v) { return v % 2 == 0; }), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(list, (std::vector<int>{1, 3, 5}));
}

TEST(UsefulMethodsTest, ShufflesFollowTheirSwapOrders) {
    std::vector<int> list{0, 1, 2, 3, 4};
    nh::RandomGenerator g(11), replay(11);
    UsefulMethods::Shuffle(list, g);
    std::vector<int> expected{0, 1, 2, 3, 4};
    // The list-first form walks forward and swaps each place with one from itself to the end, five
    // draws in all.
    for (int i = 0; i < 5; ++i) std::swap(expected[size_t(i)], expected[size_t(replay.Range(i, 5))]);
    EXPECT_EQ(list, expected);

    std::vector<int> array{0, 1, 2, 3, 4};
    nh::RandomGenerator h(12);
    replay.InitState(12);
    UsefulMethods::Shuffle(h, array);
    expected = {0, 1, 2, 3, 4};
    // The generator-first form walks backward from the last place and draws from the front part,
    // four draws for five items.
    for (int n = 5; n > 1; --n) std::swap(expected[size_t(n - 1)], expected[size_t(replay.Range(0, n))]);
    EXPECT_EQ(array, expected);
}

TEST(UsefulMethodsTest, EnumsParseByNameOrNumberAndTryParseIsExact) {
    // ParseEnum ignores letter case and a leading blank and also takes numbers, while TryParse
    // below rejects dim for Dim.
    EXPECT_EQ(UsefulMethods::ParseEnum<Shade>("bRIGHT"), Shade::Bright);
    EXPECT_EQ(UsefulMethods::ParseEnum<Shade>(" 5"), Shade::Blinding);
    EXPECT_THROW(UsefulMethods::ParseEnum<Shade>("Gloom"), std::invalid_argument);

    Shade result = Shade::Bright;
    EXPECT_TRUE(EnumExtentions::TryParse(Shade{}, "Dim", result));
    EXPECT_EQ(result, Shade::Dim);
    // A failed parse overwrites result with the zero value, here Dark, instead of keeping Dim.
    EXPECT_FALSE(EnumExtentions::TryParse(Shade{}, "dim", result));
    EXPECT_EQ(result, Shade::Dark);

    for (int i = 0; i < 20; ++i) {
        const Shade drawn = UsefulMethods::RandomEnumValue<Shade>();
        EXPECT_TRUE(drawn == Shade::Dark || drawn == Shade::Dim || drawn == Shade::Bright || drawn == Shade::Blinding);
    }
}

class UsefulMethodsSceneTest : public nh::test::WorldFixture {};

TEST_F(UsefulMethodsSceneTest, ClampRotationZKeepsXAndYAndClampsZAroundTheCentre) {
    nh::Transform& t = Make().transform();
    t.SetEulerAngles({10, 20, 70});
    UsefulMethods::ClampRotationZ(t, -30, 30, 0);
    const nh::Vector3 e = t.eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST_F(UsefulMethodsSceneTest, FindAllTransformsWithTagSkipsInactiveObjects) {
    nh::GameObject& a = Make("a");
    nh::GameObject& b = Make("b");
    nh::GameObject& c = Make("c");
    for (nh::GameObject* go : {&a, &b, &c}) go->SetTag("SearchPt");
    b.SetActive(false);
    EXPECT_EQ(UsefulMethods::FindAllTransformsWithTag("SearchPt"),
              (std::vector<nh::Transform*>{&a.transform(), &c.transform()}));
}

} // namespace

class Lamp : public nh::Component {
public:
    float intensity = 1;
    std::string label;
};
NH_REGISTER(Lamp, "TestLamp").Field("intensity", &Lamp::intensity).Field("label", &Lamp::label);

namespace {

class CopyComponentTest : public nh::test::WorldFixture {};

TEST_F(CopyComponentTest, CopiesTheRegisteredFieldsIntoANewOrAnExistingComponent) {
    Lamp& source = Make("a").AddComponent<Lamp>();
    source.intensity = 3;
    source.label = "hall";
    nh::GameObject& b = Make("b");
    Lamp* copy = UsefulMethods::CopyComponent<Lamp>(source, b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->intensity, 3);
    EXPECT_EQ(copy->label, "hall");
    EXPECT_EQ(b.GetComponent<Lamp>(), copy);

    source.intensity = 5;
    // The existing Lamp on b is updated in place and returned; an object without one gives null.
    EXPECT_EQ(UsefulMethods::CopyReplaceComponentFields<Lamp>(source, b), copy);
    EXPECT_EQ(copy->intensity, 5);
    EXPECT_EQ(UsefulMethods::CopyReplaceComponentFields<Lamp>(source, Make("empty")), nullptr);
}

} // namespace

namespace {

class PlayClipNoRepeatTest : public nh::test::WorldFixture {
protected:
    // At 8000 samples a second the 80000 samples last ten seconds, so a clip is still playing when
    // a test looks.
    std::vector<std::shared_ptr<nh::AudioClip>> Clips(int count) {
        std::vector<std::shared_ptr<nh::AudioClip>> clips;
        for (int i = 0; i < count; ++i)
            clips.push_back(
                nh::AudioClip::Create("clip" + std::to_string(i), 1, 8000, std::vector<float>(80000, 0.1f)));
        return clips;
    }
};

TEST_F(PlayClipNoRepeatTest, PlaysAClipOtherThanTheCachedOne) {
    auto& source = Make("speaker").AddComponent<nh::AudioSource>();
    const auto clips = Clips(3);
    for (int round = 0; round < 10; ++round) {
        // The callback writes to this local, so it has to run within the 30 frames below, before
        // the round ends.
        int played = -1;
        source.StartRoutine(UsefulMethods::playClipNoRepeat(clips, &source, 1, [&](int i) { played = i; }));
        StepFrames(30);
        ASSERT_NE(played, -1);
        EXPECT_NE(played, 1);
        EXPECT_EQ(source.clip, clips[static_cast<size_t>(played)]);
        EXPECT_TRUE(source.isPlaying());
    }
}

TEST_F(PlayClipNoRepeatTest, ASingleClipPlaysAtOnceAndNoClipsPlayNothing) {
    auto& source = Make("speaker").AddComponent<nh::AudioSource>();
    int played = -1;
    source.StartRoutine(UsefulMethods::playClipNoRepeat(Clips(1), &source, 0, [&](int i) { played = i; }));
    // No frame is stepped: a single clip is chosen within StartRoutine, even though it is the
    // cached one.
    EXPECT_EQ(played, 0);
    played = -1;
    source.StartRoutine(UsefulMethods::playClipNoRepeat({}, &source, 0, [&](int i) { played = i; }));
    EXPECT_EQ(played, -1);
    EXPECT_TRUE(log.Contains("no clips"));
}

TEST_F(PlayClipNoRepeatTest, TheUnstartedFormPlaysNothing) {
    auto& source = Make("speaker").AddComponent<nh::AudioSource>();
    int played = -1;
    // This name differs from the one used above only in its first letter, and calling it without
    // StartRoutine neither plays nor calls back.
    UsefulMethods::PlayClipNoRepeat(Clips(2), &source, 0, [&](int i) { played = i; });
    StepFrames(5);
    EXPECT_EQ(played, -1);
    EXPECT_FALSE(source.isPlaying());
}

} // namespace
