/*
 * Checks how pReferences hubs flash their markers when the static InvalidX message is raised.
 * MakeHub builds a hub, Refuse raises the message, the fixture's clock is stepped and Shown reads
 * a marker back. The message is static, so one raise reaches the hubs of a test together, and it
 * has no handlers left once the last hub is destroyed.
 */
#include "player/pReferences.h"

#include "engine/object/GameObject.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::pReferences;

class pReferencesTest : public WorldFixture {
protected:
    pReferences& MakeHub(int markers) {
        pReferences& hub = Make("Player").AddComponent<pReferences>();
        for (int i = 0; i < markers; ++i) {
            // Markers start hidden, so one that a test later finds active was turned on by the
            // raise.
            GameObject& marker = Make("InvalidX" + std::to_string(i));
            marker.SetActive(false);
            hub.invalidX.push_back(&marker);
        }
        return hub;
    }
    static void Refuse() {
        if (pReferences::InvalidX.HasHandlers()) pReferences::InvalidX.Raise();
    }
    static bool Shown(const pReferences& hub, size_t i) { return hub.invalidX[i]->activeSelf(); }
};

TEST_F(pReferencesTest, ARepeatWithinTheHalfSecondRestartsTheFlash) {
    pReferences& hub = MakeHub(1);
    Refuse();
    EXPECT_TRUE(Shown(hub, 0));
    StepSeconds(0.3f);
    Refuse();
    StepSeconds(0.4f); // 0.7 s after the first, 0.4 s after the second
    EXPECT_TRUE(Shown(hub, 0));
    StepSeconds(0.15f);
    EXPECT_FALSE(Shown(hub, 0));
}

TEST_F(pReferencesTest, EmptyMarkerEntriesAreSkippedAndEveryLiveHubFlashes) {
    pReferences& first = MakeHub(2);
    // The list becomes marker, null, marker, and the first marker is then destroyed. Index 2 is
    // thus the one live entry of this hub, behind both kinds of empty entry.
    first.invalidX.insert(first.invalidX.begin() + 1, nullptr);
    world().DestroyImmediate(*first.invalidX[0]);
    pReferences& second = MakeHub(1);
    Refuse();
    EXPECT_TRUE(Shown(first, 2));
    EXPECT_TRUE(Shown(second, 0));
    StepSeconds(0.55f);
    EXPECT_FALSE(Shown(first, 2));
    EXPECT_FALSE(Shown(second, 0));
}

TEST_F(pReferencesTest, ADisabledHubStillFlashesAndADestroyedOneIsGone) {
    pReferences& hub = MakeHub(1);
    hub.SetEnabled(false);
    Refuse();
    EXPECT_TRUE(Shown(hub, 0));
    StepSeconds(0.55f);
    EXPECT_FALSE(Shown(hub, 0));
    world().DestroyImmediate(hub.gameObject());
    Step();
    EXPECT_FALSE(pReferences::InvalidX.HasHandlers());
    Refuse(); // no hub: nothing happens
}

} // namespace
} // namespace nh::test
