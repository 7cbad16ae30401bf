/*
 * Checks when an impact makes a sound and when it also raises a noise for listeners. Most tests
 * call OnCollisionEnter directly with an empty Collision, so timing and flags decide the result;
 * the last one lets a thrown bottle really hit the floor. Sounds are counted from the call log of
 * a null audio backend and noises from the static NoiseMadeEvent, because a muted impact still
 * plays but raises no noise.
 */
#include "world/PhysicsAudioImpact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/audio/AudioSourceRandom.h"
#include "core/hub/Message.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "interactables/ItemInteractable.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// A box lying on a floor whose top is at height 0, with an impact sound of one clip.
class PhysicsAudioImpactTest : public WorldFixture {
protected:
    PhysicsAudioImpactTest() {
        auto backend = std::make_unique<NullAudioBackend>();
        // The raw pointer is taken before the move, since the audio system owns the backend
        // afterwards and Plays still has to read its log.
        audio = backend.get();
        AudioSystem::Of(world()).SetBackend(std::move(backend));
        GameObject& floor = Make("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});
        Message::Detectable::NoiseMadeEvent.Add(this, &PhysicsAudioImpactTest::OnNoise);
    }
    ~PhysicsAudioImpactTest() override {
        // The event is static, so the handler must go before the fixture it points to does.
        Message::Detectable::NoiseMadeEvent.Remove(this, &PhysicsAudioImpactTest::OnNoise);
    }
    void OnNoise(const Vector3& at, const float& radius) { noises.emplace_back(at, radius); }

    // The source does not play on awake, so the plays counted come from impacts. The clip is 4410
    // samples at 44100 Hz, a tenth of a second.
    PhysicsAudioImpact& Sounding(GameObject& object, bool muteUntilPickup = false) {
        AudioSource& source = object.AddComponent<AudioSource>();
        source.playOnAwake = false;
        AudioSourceRandom& random = object.AddComponent<AudioSourceRandom>();
        random.Audio.AudioSource = &source;
        random.Audio.clips = {AudioClip::Create("clink", 1, 44100, std::vector<float>(4410, 0.1f))};
        PhysicsAudioImpact& impact = object.AddComponent<PhysicsAudioImpact>();
        impact.audioSourceRandom = &random;
        impact.muteUntilPickup = muteUntilPickup;
        return impact;
    }
    // The backend logs calls as text, and those beginning with "play " are counted. The total
    // covers the whole test, so a test interested in one stretch subtracts an earlier count.
    int Plays() const {
        return int(std::count_if(audio->calls().begin(), audio->calls().end(),
                                 [](const std::string& call) { return call.rfind("play ", 0) == 0; }));
    }

    NullAudioBackend* audio = nullptr;
    std::vector<std::pair<Vector3, float>> noises;
};

TEST_F(PhysicsAudioImpactTest, ImpactsInsideTheWinddownPlayOnceAndEachHandledOneIsANoise) {
    struct Case {
        float gap;
        int plays, noises;
    };
    // The two gaps lie on either side of the winddown. With 0.035 s frames, 0.1 s becomes three
    // frames (0.105 s) and the second impact is dropped; 0.3 s becomes nine (0.315 s) and both are
    // handled.
    for (const Case& c : {Case{0.1f, 1, 1}, Case{0.3f, 2, 2}}) {
        SCOPED_TRACE(c.gap);
        GameObject& can = Make("Can");
        can.transform().SetPosition({1, 0.1f, 2});
        PhysicsAudioImpact& impact = Sounding(can);
        impact.AlertRange = 6;
        StepSeconds(1.1f); // past the muted start
        const int before = Plays();
        noises.clear();
        impact.OnCollisionEnter(Collision{});
        StepSeconds(c.gap);
        impact.OnCollisionEnter(Collision{});
        EXPECT_EQ(Plays() - before, c.plays);
        ASSERT_EQ(int(noises.size()), c.noises);
        // The empty Collision carries no contact point, and the noise is expected at the can's own
        // position.
        EXPECT_EQ(noises[0].first, (Vector3{1, 0.1f, 2}));
        EXPECT_EQ(noises[0].second, 6.0f);
        can.SetActive(false);
        StepSeconds(0.3f);
    }
}

TEST_F(PhysicsAudioImpactTest, TheStartIsMutedForASecondOrUntilAThrowWhenMutedUntilPickUp) {
    PhysicsAudioImpact& early = Sounding(Make("Early"));
    PhysicsAudioImpact& kept = Sounding(Make("Kept"), true);
    GameObject& plain = Make("Plain");
    PhysicsAudioImpact& loud = Sounding(plain);
    loud.dontMuteStart = true;
    // Half a second is inside the muted first second, so only the object with dontMuteStart may
    // raise a noise.
    StepSeconds(0.5f);
    early.OnCollisionEnter(Collision{});
    kept.OnCollisionEnter(Collision{});
    EXPECT_EQ(Plays(), 2); // both play, muted
    EXPECT_TRUE(noises.empty());
    loud.OnCollisionEnter(Collision{});
    EXPECT_EQ(noises.size(), 1u);

    // Now 1.5 s have passed: the timed mute is over, but the one waiting for a pickup still holds.
    StepSeconds(1.0f);
    noises.clear();
    early.OnCollisionEnter(Collision{});
    kept.OnCollisionEnter(Collision{});
    EXPECT_EQ(noises.size(), 1u); // only the one unmuted after its second

    Make("NoSource").AddComponent<PhysicsAudioImpact>().OnCollisionEnter(Collision{}); // silent, no noise
    EXPECT_EQ(noises.size(), 1u);
}

TEST_F(PhysicsAudioImpactTest, AThrownItemIsHeardWhereItLandsThoughItsSoundWaitedForThePickUp) {
    GameObject& bottle = Make("Bottle");
    // The bottle stays inactive while it is put together, so its components wake with all the
    // others present; the item then finds the impact sound by itself.
    bottle.SetActive(false);
    bottle.transform().SetPosition({0, 1.2f, 0});
    bottle.AddComponent<BoxCollider>().SetSize({0.1f, 0.1f, 0.1f});
    bottle.GetComponent<BoxCollider>()->SetIsTrigger(true);
    Rigidbody& body = bottle.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    PhysicsAudioImpact& impact = Sounding(bottle, true);
    auto& item = bottle.AddComponent<OrsolinClone::ItemInteractable>();
    item.throwForce = 0.5f;
    bottle.SetActive(true);
    // This is longer than the one-second start mute, so what still silences the bottle is the wait
    // for its pickup.
    StepSeconds(1.5f);
    EXPECT_EQ(item.audioImpact.Get(), &impact);

    item.Interact();
    item.Throw({1, 0, 0});
    StepSeconds(2.0f);
    ASSERT_FALSE(noises.empty());
    // The bottle starts at height 1.2, so a noise below 0.3 cannot come from the moment of
    // release.
    EXPECT_LT(noises[0].first.y, 0.3f); // at the floor, not where it left the hand
    EXPECT_GT(noises[0].first.x, 0.0f);
    // AlertRange was not set here, so this is the default radius.
    EXPECT_EQ(noises[0].second, 4.0f);
}

} // namespace
} // namespace nh::test
