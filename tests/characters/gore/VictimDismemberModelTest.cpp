/*
 * Tests how a captive's body loses its parts, bleeds, and saves and restores which parts are left.
 * The model hides part objects by index instead of destroying them, so a test reads the outcome
 * from their active flags through Hidden(). The killer's state graph serves as a counter: a chop
 * sends it the HoldPart event and Holds() reads the total from its blackboard. Parts 0 to 11 are
 * four limbs of three segments, 12 is the head and 13 the last part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/gore/VictimDismemberModel.h"
#include "core/modes/CensoredManager.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// A killer whose graph counts the "HoldPart" events it gets (each one flips it between two states
// that both add one), and a captive body of fourteen parts, a hair variant and four blood sources.
class VictimDismemberModelTest : public WorldFixture {
protected:
    VictimDismemberModelTest() {
        // The flag is static and outlives the world. It is set here and cleared again in the
        // destructor, so a test that turns it on does not affect the next.
        CensoredManager::globalIsCensored = false;
        GameObject& killer = Make("Killer");
        killer.SetTag("Enemy");
        GraphOwner& graph = killer.AddComponent<GraphOwner>();
        // The owner is active before it has a graph, so it must not start by itself; StartGraph is
        // called once the graph is in place.
        graph.startOnEnable = false;
        // A state's action runs on entry, so the count grows when an event leads into another
        // state. Three events go Idle to Held (1), Held to Again (2) and Again to Held (3).
        GraphLoadResult loaded = LoadGraphText(R"({"version": 1, "type": "StateMachine",
            "variables": [{"name": "holds", "type": "Int", "value": 0}],
            "states": [
              {"name": "Idle", "transitions": [{"to": "Held", "event": "HoldPart"}]},
              {"name": "Held", "actions": [{"task": "AddInt", "params": {"variable": {"var": "holds"}, "value": 1}}],
               "transitions": [{"to": "Again", "event": "HoldPart"}]},
              {"name": "Again", "actions": [{"task": "AddInt", "params": {"variable": {"var": "holds"}, "value": 1}}],
               "transitions": [{"to": "Held", "event": "HoldPart"}]}]})",
                                               "HoldCounter.json");
        EXPECT_TRUE(loaded.graph) << (loaded.errors.empty() ? "" : loaded.errors[0].message);
        graph.SetGraph(std::move(loaded.graph));
        graph.StartGraph();
        killerGraph = &graph;

        GameObject& body = Make("CaptiveBody");
        model = &body.AddComponent<VictimDismemberModel>();
        for (int i = 0; i < 14; ++i) model->parts.push_back(&Make("Part" + std::to_string(i), &body.transform()));
        hairObject = &Make("Hair", &body.transform());
        model->hairOptions.push_back(hairObject);
        for (int limb = 0; limb < 4; ++limb) {
            GameObject& source = Make("Blood" + std::to_string(limb), &body.transform());
            GameObject& cover = Make("Cover", &source.transform());
            // The cover starts hidden, so a test that finds it active knows that the chop showed
            // it.
            cover.SetActive(false);
            model->BloodSources.push_back(&source.transform());
        }
        model->BloodChop = &Make("BloodChop").AddComponent<ParticleSystem>();
        Step();
    }
    ~VictimDismemberModelTest() override { CensoredManager::globalIsCensored = false; }

    int Holds() const { return killerGraph->activeBlackboard()->Get<int>("holds"); }
    // Lists the hidden parts by rising index, not in the order they were chopped, and expected
    // lists must be written the same way.
    std::vector<int> Hidden() const {
        std::vector<int> hidden;
        for (size_t i = 0; i < model->parts.size(); ++i)
            if (!model->parts[i]->activeSelf()) hidden.push_back(static_cast<int>(i));
        return hidden;
    }

    GraphOwner* killerGraph = nullptr;
    VictimDismemberModel* model = nullptr;
    GameObject* hairObject = nullptr;
};

TEST_F(VictimDismemberModelTest, ChopSequencesHideTheNextSegmentsAndEveryChopTellsTheKiller) {
    struct Case {
        const char* name;
        std::vector<int> chops;
        std::vector<int> hidden;
    };
    // Chops 0 to 3 pick a limb and hide its next segment. In {1, 2, 3, 2} they hide parts 3, 6, 9
    // and then 7, which reads back as {3, 6, 7, 9}. A fourth chop of limb 0 would reach part 3,
    // which belongs to the next limb, so it hides nothing.
    const std::vector<Case> cases = {
        {"the first arm segment by segment", {0, 0}, {0, 1}},
        {"each limb keeps its own count", {1, 2, 3, 2}, {3, 6, 7, 9}},
        {"a fourth chop of a limb leaves the next limb alone", {0, 0, 0, 0}, {0, 1, 2}},
        {"the last leg past its end stays in range", {3, 3, 3, 3, 3}, {9, 10, 11}},
        {"the head, then the last part", {4, 5}, {12, 13}},
        {"an index out of range hides nothing", {9, -1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->ResetChoppedParts();
        // Each counter is the index of the next part to hide in its limb, so it starts at the
        // limb's first part: 0, 3, 6 and 9.
        model->arm1Count = 0, model->arm2Count = 3, model->leg1Count = 6, model->leg2Count = 9;
        // The graph keeps counting from case to case, so the number of events is taken as a
        // difference. Chops that hide nothing count as well: {9, -1} still adds two.
        const int before = Holds();
        for (int chop : c.chops) model->ChopPart(chop);
        EXPECT_EQ(Hidden(), c.hidden);
        EXPECT_EQ(Holds() - before, static_cast<int>(c.chops.size())) << "one \"HoldPart\" per chop";
    }
}

TEST_F(VictimDismemberModelTest, TheHeadTakesTheHairWithItAndWithoutHairOnlyTheHeadGoes) {
    model->SetHair(0);
    EXPECT_EQ(model->hair.Get(), hairObject);
    model->SetHair(3); // no such variant: the hair stays
    EXPECT_EQ(model->hair.Get(), hairObject);
    model->ChopPart(4);
    EXPECT_FALSE(hairObject->activeSelf());
    EXPECT_EQ(Hidden(), std::vector<int>{12});
    model->ResetChoppedParts();
    // The variant stays in hairOptions and is made visible again, so its staying visible shows
    // that the head takes along what hair refers to and not the listed variants.
    model->hair = nullptr;
    hairObject->SetActive(true);
    model->ChopPart(4);
    EXPECT_TRUE(hairObject->activeSelf());
    EXPECT_EQ(Hidden(), std::vector<int>{12});
}

TEST_F(VictimDismemberModelTest, AChoppedLimbBleedsAndShowsItsCoverOnlyWhenCensored) {
    model->SetChopLimb(2);
    model->ChopLimb();
    Transform* source = model->BloodSources[2].Get();
    EXPECT_FALSE(source->GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(model->BloodChop->isPlaying());
    // One particle system serves all the limbs. It is moved beside the blood source, under the
    // same parent and at the same position, not below the source itself.
    EXPECT_EQ(model->BloodChop->transform().parent(), source->parent());
    EXPECT_LT(Vector3::Distance(model->BloodChop->transform().position(), source->position()), 1e-4f);
    CensoredManager::globalIsCensored = true;
    model->ChopLimb();
    EXPECT_TRUE(source->GetChild(0)->gameObject().activeSelf());
    // There are four blood sources, so 7 is out of range. Nothing is checked afterwards; the call
    // just has to return.
    model->SetChopLimb(7); // no such limb
    model->ChopLimb();
}

TEST_F(VictimDismemberModelTest, SavedPartsLoadBackAndAnyHiddenPartMarksTheBodyChopped) {
    // True stands for a part that is still there, so an untouched body is fourteen times true.
    EXPECT_EQ(model->DefaultChoppedParts(), std::vector<bool>(14, true));
    model->ChopPart(1);
    model->ChopPart(4);
    const std::vector<bool> saved = model->SaveChoppedParts();
    // Everything is shown again first, so that the parts hidden afterwards can come from the load
    // alone.
    model->ResetChoppedParts();
    EXPECT_TRUE(Hidden().empty());
    EXPECT_FALSE(model->isChopped);
    model->LoadChopppedParts(saved);
    EXPECT_EQ(Hidden(), (std::vector<int>{3, 12}));
    EXPECT_TRUE(model->isChopped);

    std::vector<bool> longer(20, true);
    longer[15] = false; // beyond the parts: ignored
    model->ResetChoppedParts();
    // Cleared by hand, so that a true value after the load could come from nowhere else.
    model->isChopped = false;
    model->LoadChopppedParts(longer);
    EXPECT_TRUE(Hidden().empty());
    EXPECT_FALSE(model->isChopped);
    model->LoadChopppedParts({false, true});
    EXPECT_EQ(Hidden(), std::vector<int>{0}) << "a shorter list leaves the rest as they are";
}

TEST_F(VictimDismemberModelTest, ABodyHiddenAsAWholeSavesItsPartsAsTheyAre) {
    model->ChopPart(0);
    // Saving has to read the parts' own active flags. Going by whether they are active in the
    // hierarchy would record all fourteen as gone, since their parent is off.
    model->gameObject().SetActive(false);
    std::vector<bool> expected(14, true);
    expected[0] = false;
    EXPECT_EQ(model->SaveChoppedParts(), expected);
}

} // namespace
} // namespace nh::test
