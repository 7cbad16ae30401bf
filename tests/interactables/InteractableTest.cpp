/*
 * Checks what a plain interactable offers: the point its reach is measured from, the rescue of an
 * object that fell too far, and its translated prompt. The reach and fall tests use active objects
 * directly. The prompt tests fill a dormant object first, because the text is looked up when the
 * object wakes and again when the hub announces a language change.
 */
#include "interactables/Interactable.h"

#include "core/hub/Message.h"
#include "engine/object/Transform.h"
#include "engine/render/Renderer.h"
#include "tests/interactables/InteractableFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::Interactable;
using InteractableTest = InteractableFixture;

TEST_F(InteractableTest, ReachIsMeasuredFromTheCameraToTheCentreOfTheRendererOrElseThePosition) {
    struct Case {
        bool renderer; // a renderer on a child, set as the interactable's renderer
        float objectZ; // the object's distance from the camera
        float centreZ; // where the renderer's bounds are centred
        // The cases sit on both sides of a reach of about 2 m, 1.9 being inside and 2.1 outside.
        // In the second case the object is only 1 m away, yet its renderer at 2.1 puts it out of
        // reach.
        bool within;
    } cases[] = {
        {true, 1.0f, 1.9f, true}, {true, 1.0f, 2.1f, false}, // the object is close; its renderer decides
        {true, 2.5f, 1.9f, true}, {false, 1.9f, 0, true},    {false, 2.1f, 0, false},
    };
    for (const Case& c : cases) {
        GameObject& object = Make("Target");
        object.transform().SetPosition({0, 0, c.objectZ});
        Interactable& target = object.AddComponent<Interactable>();
        if (c.renderer) {
            GameObject& look = Make("Look", &object.transform());
            look.transform().SetPosition({0, 0, c.centreZ});
            target.renderer = &look.AddComponent<MeshRenderer>();
        }
        const Vector3 expected = c.renderer ? Vector3{0, 0, c.centreZ} : Vector3{0, 0, c.objectZ};
        EXPECT_NEAR((target.CenterPt() - expected).magnitude(), 0, 1e-4f) << c.objectZ << " " << c.centreZ;
        EXPECT_EQ(target.WithinReach(Vector3::zero()), c.within) << c.objectZ << " " << c.centreZ;
    }
}

TEST_F(InteractableTest, ARendererOnTheObjectItselfIsFoundOnFirstUseAndKept) {
    GameObject& object = Make("Target");
    object.transform().SetPosition({1, 2, 3});
    Interactable& target = object.AddComponent<Interactable>();
    // The renderer is added after the interactable, so it could not be found at creation. The
    // first CenterPt call must look it up and store it.
    MeshRenderer& shown = object.AddComponent<MeshRenderer>();
    EXPECT_NEAR((target.CenterPt() - Vector3{1, 2, 3}).magnitude(), 0, 1e-4f);
    EXPECT_EQ(target.renderer.Get(), &shown);
}

TEST_F(InteractableTest, AnObjectThatFellThroughTheWorldIsPutBackAtTheOrigin) {
    // The limit itself counts as fallen: -500 goes back to the origin, while -499.9 stays where it
    // is.
    for (float height : {-500.0f, -800.0f, -499.9f}) {
        GameObject& object = Make("Dropped");
        object.transform().SetPosition({3, height, 4});
        object.AddComponent<Interactable>().CheckFloatingPointLimitation();
        const Vector3 expected = height <= -500 ? Vector3::zero() : Vector3{3, height, 4};
        EXPECT_NEAR((object.transform().position() - expected).magnitude(), 0, 1e-3f) << height;
    }
}

TEST_F(InteractableTest, ThePromptIsTranslatedAtCreationAndOnEveryLanguageChangeWhileItLives) {
    GameObject* object = nullptr;
    Interactable& target = Dormant<Interactable>(object, "Cabinet");
    target.InteractionString = "authored text";
    target.InteractionStringGUID = Open;
    // Counted while the object is still asleep, so the later checks show that waking adds exactly
    // one handler.
    const size_t before = Message::UpdateTranslations.handlerCount();
    object->SetActive(true);
    EXPECT_EQ(target.InteractionString, "Open the cabinet");
    Language(1);
    Message::UpdateTranslations.Raise();
    EXPECT_EQ(target.InteractionString, "Abrir el armario");
    EXPECT_EQ(Message::UpdateTranslations.handlerCount(), before + 1);
    world().DestroyImmediate(*object);
    // A handler left behind would be called on a destroyed object at the next language change.
    EXPECT_EQ(Message::UpdateTranslations.handlerCount(), before);
}

TEST_F(InteractableTest, APromptWithoutGuidIsKeptAtCreationAndFailsTheContentCheck) {
    GameObject* object = nullptr;
    Interactable& target = Dormant<Interactable>(object, "Sign");
    target.InteractionString = "placeholder";
    object->SetActive(true);
    EXPECT_EQ(target.InteractionString, "placeholder");
    EXPECT_FALSE(target.HasGUID());
    target.InteractionString.clear();
    // With no text there is nothing to translate, so an empty prompt passes without a GUID.
    EXPECT_TRUE(target.HasGUID());
}

} // namespace
} // namespace nh::test
