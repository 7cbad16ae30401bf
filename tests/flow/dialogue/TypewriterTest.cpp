/*
 * Checks the pace at which a Typewriter fills a Text label, and when its Busy flag is raised and
 * cleared. The fixture puts writer and label on one object; a test starts a text, steps the world
 * and compares the visible part. Starting another text takes over the label, whichever of the two
 * typing calls is used.
 */
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "flow/dialogue/Typewriter.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class TypewriterTest : public WorldFixture {
protected:
    TypewriterTest() {
        GameObject& box = Make("Box");
        writer = &box.AddComponent<Typewriter>();
        label = &box.AddComponent<Text>();
        Step(Frame);
    }
    static constexpr float Frame = 1.0f / 30.0f;
    Typewriter* writer = nullptr;
    Text* label = nullptr;
};

// {characters, time scale, frame length, seconds stepped, characters shown, still busy}
struct TimingCase {
    int length;
    float timeScale;
    float frame;
    float seconds;
    size_t shown;
    bool busy;
};

class TypewriterTiming : public TypewriterTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TypewriterTiming, TypesOneCharacterPerHundredthOfARealSecondWhateverTheTimeScale) {
    const TimingCase c = GetParam();
    Time::SetTimeScale(c.timeScale);
    writer->Type(std::string(size_t(c.length), 'a'), label);
    // An empty text is finished within the call, so only texts with characters must be busy here.
    EXPECT_TRUE(writer->Busy || c.length == 0);
    StepSeconds(c.seconds, c.frame);
    EXPECT_EQ(label->text.size(), c.shown);
    EXPECT_EQ(writer->Busy, c.busy);
    // The time scale is shared by the whole program, so it is put back for the tests that follow.
    Time::SetTimeScale(1);
}

// The first character shows at once and one more follows per hundredth of a second: 0.2 s gives 1
// + 20 = 21 and 0.1 s gives 11. 40 characters are complete after 0.39 s, so 0.41 s is enough, even
// at time scale 0. Frames of 1/30 s have to add several characters each.
INSTANTIATE_TEST_SUITE_P(
    Typewriter, TypewriterTiming,
    ::testing::Values(TimingCase{40, 1, 1 / 30.f, 0.41f, 40, false}, TimingCase{40, 0, 1 / 30.f, 0.41f, 40, false},
                      TimingCase{40, 0, 1 / 30.f, 0.2f, 21, true}, TimingCase{40, 1, 1 / 120.f, 0.1f, 11, true},
                      TimingCase{40, 0.25f, 1 / 60.f, 0.41f, 40, false}, TimingCase{0, 0, 1 / 30.f, 0, 0, false}));

TEST_F(TypewriterTest, TheFirstCharacterShowsWithinTheCallAndAnEmptyTextFinishesAtOnce) {
    label->text = "old";
    writer->Type("Hello", label);
    EXPECT_EQ(label->text, "H");
    EXPECT_TRUE(writer->Busy);
    writer->Type("", label);
    EXPECT_EQ(label->text, "");
    EXPECT_FALSE(writer->Busy);
}

TEST_F(TypewriterTest, ANewTextAbandonsTheOneBeingTyped) {
    writer->Type("The first line, long enough", label);
    StepSeconds(0.05f, Frame);
    writer->Type("Second", label);
    EXPECT_EQ(label->text, "S");
    StepSeconds(0.5f, Frame);
    EXPECT_EQ(label->text, "Second");
    EXPECT_FALSE(writer->Busy);
}

TEST_F(TypewriterTest, TypeCallbackInterruptingTypeLeavesTheTypewriterIdleAndCallsBackOnce) {
    writer->Type("A line still typing", label);
    ASSERT_TRUE(writer->Busy);
    int called = 0;
    // TypeCallback does not raise Busy itself, so the flag left by the interrupted Type has to be
    // lowered during this call.
    writer->TypeCallback("Done", label, [&] { ++called; });
    EXPECT_FALSE(writer->Busy) << "the abandoned run would never have cleared it";
    // Four characters need about 0.03 s; the longer wait would also reveal a second callback.
    StepSeconds(0.2f, Frame);
    EXPECT_EQ(label->text, "Done");
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(writer->Busy);
}

TEST_F(TypewriterTest, ALetterOfSeveralBytesIsNeverShownHalfWritten) {
    writer->Type("¿Sí?", label); // four characters, six bytes
    EXPECT_EQ(label->text, "¿");
    // Each step of 0.01 s adds one character, however many bytes it takes; "¿" and "í" take two
    // each in UTF-8.
    Step(0.01f);
    EXPECT_EQ(label->text, "¿S");
    Step(0.01f);
    EXPECT_EQ(label->text, "¿Sí");
    StepSeconds(0.05f, Frame);
    EXPECT_EQ(label->text, "¿Sí?");
}

} // namespace
} // namespace nh::test
