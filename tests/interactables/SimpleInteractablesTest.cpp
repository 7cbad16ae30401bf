/*
 * Exercises interactables that answer a single press: a sliding cabinet door, a bed to hide at, a
 * special pickup and a readable document, the last also as loaded from JSON. Builders make the
 * object dormant, fill in its fields and then switch it on; tests call Interact and compare what
 * reached the prompt, the log or the recorded events. The fixture listens to the message hub and
 * keeps what each handler was given. HidingPlayerEvent is the exception: one test adds that
 * listener itself, since the bed acts differently when someone is listening.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/hub/Message.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/object/GameObject.h"
#include "interactables/CabinetsInteractable.h"
#include "interactables/Document.h"
#include "interactables/DocumentInteractable.h"
#include "interactables/HideBedInteractable.h"
#include "interactables/PickupEventItem.h"
#include "tests/interactables/InteractableFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::CabinetsInteractable;
using OrsolinClone::DocumentInteractable;
using OrsolinClone::HideBedInteractable;
using OrsolinClone::PickupSpecialItemSendEvent;

class SimpleInteractablesTest : public InteractableFixture {
protected:
    SimpleInteractablesTest() {
        WriteDialog("cabinets.json", "Cabinets",
                    TextEntry(CabinetsInteractable::LockedGUID, "It's locked", "Está cerrado con llave"));
        Message::HideEnterEvent.Add(this, &SimpleInteractablesTest::OnHide);
        Message::PickUpSpecialItemEvent.Add(this, &SimpleInteractablesTest::OnSpecialItem);
        Message::PickupCollectEvent.Add(this, &SimpleInteractablesTest::OnCollect);
        Message::ReadDocumentEvent.Add(this, &SimpleInteractablesTest::OnRead);
    }
    ~SimpleInteractablesTest() override {
        Message::HideEnterEvent.Remove(this, &SimpleInteractablesTest::OnHide);
        // Removed here though just one test adds it, so that test needs no clean-up of its own and
        // a failed ASSERT in it leaves no listener behind.
        Message::HidingPlayerEvent.Remove(this, &SimpleInteractablesTest::OnKillerWatch);
        Message::PickUpSpecialItemEvent.Remove(this, &SimpleInteractablesTest::OnSpecialItem);
        Message::PickupCollectEvent.Remove(this, &SimpleInteractablesTest::OnCollect);
        Message::ReadDocumentEvent.Remove(this, &SimpleInteractablesTest::OnRead);
    }

public:
    // The handlers are public because a TEST_F body belongs to a derived class, and C++ does not
    // let it form &SimpleInteractablesTest::OnKillerWatch from a protected member of the base.
    void OnHide(Transform* hide, Transform* exit, float head) { hidden.push_back({hide, exit, head}); }
    void OnKillerWatch(Transform* killerPoint, Transform* bed) { watched.push_back({killerPoint, bed}); }
    void OnSpecialItem(std::string id) { specialItems.push_back(std::move(id)); }
    void OnCollect(Transform* item) { collected.push_back(item); }
    void OnRead(Data::Document* document, bool fromViewer) { read.push_back({document, fromViewer}); }

protected:
    // A door at (0, 1, 0) that slides 0.4 m along x and turns 90 degrees about y in 0.5 s.
    CabinetsInteractable& Cabinet() {
        // The fields go in before SetActive(true): the first test reads the translated prompt as
        // soon as this returns, so the GUIDs must be there when the component wakes.
        GameObject* object = nullptr;
        CabinetsInteractable& cabinet = Dormant<CabinetsInteractable>(object, "Drawer");
        object->transform().SetPosition({0, 1, 0});
        cabinet.openLocalPos = {0.4f, 0, 0};
        cabinet.openLocalRot = {0, 90, 0};
        cabinet.duration = 0.5f;
        cabinet.openStrGUID = Open;
        cabinet.closeStrGUID = Close;
        object->SetActive(true);
        return cabinet;
    }
    HideBedInteractable& Bed(const std::string& name) {
        GameObject* object = nullptr;
        HideBedInteractable& bed = Dormant<HideBedInteractable>(object, name);
        bed.InteractionString = "Hide";
        bed.hidePt = &Make("HidePt", &object->transform()).transform();
        bed.exitPt = &Make("ExitPt", &object->transform()).transform();
        bed.killerPt = &Make("KillerPt", &object->transform()).transform();
        bed.pivotMine = &Make("Frame", &object->transform()).transform();
        // The goal has no parent, so its position is a world position, while the frame that moves
        // to it is a child of the bed.
        GameObject& goal = Make("FlipGoal");
        goal.transform().SetPosition({0, 0.5f, 1});
        goal.transform().SetEulerAngles({0, 0, 90});
        bed.bedFlipGoal = &goal.transform();
        bed.headHeight = 0.2f;
        object->AddComponent<NavMeshObstacle>();
        object->SetActive(true);
        return bed;
    }

    struct Hide {
        Transform *hide, *exit;
        float head;
    };
    struct Watch {
        Transform *killerPoint, *bed;
    };
    struct Read {
        Data::Document* document;
        bool fromViewer;
    };
    std::vector<Hide> hidden;
    std::vector<Watch> watched;
    std::vector<std::string> specialItems;
    std::vector<Transform*> collected;
    std::vector<Read> read;
};

TEST_F(SimpleInteractablesTest, ACabinetOpensAndClosesAndIgnoresActionWhileItMoves) {
    CabinetsInteractable& cabinet = Cabinet();
    EXPECT_EQ(cabinet.InteractionString, "Open the cabinet");
    cabinet.Interact();
    // isOpen flips as the move starts, not when it ends. The move takes 0.5 s, so the press at 0.3
    // s falls inside it and is dropped, and at 0.6 s the door rests at its open place.
    EXPECT_TRUE(cabinet.isOpen);
    EXPECT_EQ(cabinet.InteractionString, "Close the cabinet");
    StepSeconds(0.3f, 0.05f);
    cabinet.Interact();
    EXPECT_TRUE(cabinet.isOpen) << "busy while it moves";
    StepSeconds(0.3f, 0.05f);
    EXPECT_NEAR(cabinet.transform().localPosition().x, 0.4f, 1e-3f);
    EXPECT_NEAR(cabinet.transform().eulerAngles().y, 90.0f, 0.1f);
    cabinet.Interact();
    EXPECT_FALSE(cabinet.isOpen);
    EXPECT_EQ(cabinet.InteractionString, "Open the cabinet");
    StepSeconds(0.6f, 0.05f);
    EXPECT_NEAR(cabinet.transform().localPosition().x, 0.0f, 1e-3f);
    // Compared as the angle between rotations, since a door a hair below zero would read as nearly
    // 360 in Euler y.
    EXPECT_NEAR(Quaternion::Angle(cabinet.transform().rotation(), Quaternion::identity()), 0.0f, 0.1f);
}

TEST_F(SimpleInteractablesTest, ALockedCabinetSaysSoUntilUnlockedAndThenOpensAtOnce) {
    CabinetsInteractable& cabinet = Cabinet();
    cabinet.isLocked = true;
    // A locked cabinet swaps its prompt for the locked text and does not move; by 0.6 s the usual
    // prompt is back.
    cabinet.Interact();
    EXPECT_EQ(cabinet.InteractionString, "It's locked");
    StepSeconds(0.6f, 0.05f);
    EXPECT_EQ(cabinet.InteractionString, "Open the cabinet");
    EXPECT_FALSE(cabinet.isOpen);
    EXPECT_EQ(cabinet.transform().localPosition(), Vector3(0, 1, 0));
    // unlock() opens the door itself, with no further Interact.
    cabinet.unlock();
    EXPECT_FALSE(cabinet.isLocked);
    EXPECT_TRUE(cabinet.isOpen);
}

TEST_F(SimpleInteractablesTest, ACabinetThatCannotCloseStaysOpenAndALanguageChangeTranslatesItsPrompt) {
    CabinetsInteractable& cabinet = Cabinet();
    cabinet.canClose = false;
    cabinet.Interact();
    StepSeconds(0.6f, 0.05f);
    // By now the opening move of 0.5 s is over, so it is canClose and not the busy check that
    // holds the door open.
    cabinet.Interact();
    EXPECT_TRUE(cabinet.isOpen);
    EXPECT_EQ(cabinet.InteractionString, "Close the cabinet");
    Language(1);
    Message::UpdateTranslations.Raise();
    EXPECT_EQ(cabinet.InteractionString, "Cerrar el armario");
}

TEST_F(SimpleInteractablesTest, ABedHidesThePlayerAndTellsTheKillerOnlyWhenSomeoneWatches) {
    HideBedInteractable& bed = Bed("Bed");
    int hides = 0;
    bed.OnHideEvent.AddListener([&] { ++hides; });
    bed.Interact();
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0].hide, bed.hidePt.Get());
    EXPECT_EQ(hidden[0].exit, bed.exitPt.Get());
    EXPECT_FLOAT_EQ(hidden[0].head, 0.2f);
    // OnHideEvent depends on HidingPlayerEvent having a listener: the first use hides the player
    // without firing it, and the second, with OnKillerWatch added, fires it once.
    EXPECT_EQ(hides, 0) << "no one watches the beds";

    Message::HidingPlayerEvent.Add(this, &SimpleInteractablesTest::OnKillerWatch);
    bed.Interact();
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].killerPoint, bed.killerPt.Get());
    EXPECT_EQ(watched[0].bed, &bed.transform());
    EXPECT_EQ(hides, 1);
}

TEST_F(SimpleInteractablesTest, OnlyTheNamedBedFlipsAfterTheDelayAndThenHidesNoOne) {
    HideBedInteractable& bed = Bed("Bed");
    HideBedInteractable& other = Bed("OtherBed");
    int flips = 0;
    bed.onFlipEvent.AddListener([&] { ++flips; });
    // The event names one bed, and the other must stay as it was. With a delay of 0.5 s the bed is
    // untouched at 0.4 s and flipped at 0.6 s; by 0.9 s, past 0.5 + 0.2 = 0.7 s, the frame stands
    // at the goal.
    Message::FlipBedEvent.Raise(&bed.transform(), 0.5f, 0.2f);
    StepSeconds(0.4f, 0.05f);
    EXPECT_FALSE(bed.flipped);
    StepSeconds(0.2f, 0.05f);
    EXPECT_TRUE(bed.flipped);
    EXPECT_EQ(flips, 1);
    EXPECT_EQ(bed.InteractionString, "");
    EXPECT_FALSE(bed.GetComponent<NavMeshObstacle>()->enabled());
    StepSeconds(0.3f, 0.05f);
    EXPECT_NEAR((bed.pivotMine->position() - Vector3(0, 0.5f, 1)).magnitude(), 0.0f, 1e-3f);
    EXPECT_FALSE(other.flipped);
    EXPECT_TRUE(other.GetComponent<NavMeshObstacle>()->enabled());
    EXPECT_EQ(other.InteractionString, "Hide");

    bed.Interact();
    EXPECT_TRUE(hidden.empty());
    Language(1);
    Message::UpdateTranslations.Raise();
    EXPECT_EQ(bed.InteractionString, "") << "a flipped bed offers nothing in any language";
}

TEST_F(SimpleInteractablesTest, ASpecialItemIsAnnouncedAndCollectedOnce) {
    GameObject* object = nullptr;
    PickupSpecialItemSendEvent& pickup = Dormant<PickupSpecialItemSendEvent>(object, "Flashlight");
    pickup.SpecialItemID = "Flashlight";
    object->SetActive(true);
    int pickups = 0;
    pickup.OnPickupEvent.AddListener([&] { ++pickups; });
    pickup.Interact();
    // Both uses come with no time step between them, so the pickup has to mark itself taken at
    // once rather than wait for a later update.
    pickup.Interact();
    EXPECT_EQ(specialItems, std::vector<std::string>{"Flashlight"});
    EXPECT_EQ(collected, std::vector<Transform*>{&pickup.transform()});
    EXPECT_EQ(pickups, 1);
}

TEST_F(SimpleInteractablesTest, ADocumentOpensInTheReaderAndOneWithoutADocumentSaysSo) {
    GameObject* object = nullptr;
    DocumentInteractable& letter = Dormant<DocumentInteractable>(object, "Letter");
    object->SetActive(true);
    letter.Interact();
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(log.Contains("DocumentInteractable Letter: no document to read"));

    letter.Document = std::make_shared<Data::Document>();
    int reads = 0;
    letter.onReadEvent.AddListener([&] { ++reads; });
    letter.Interact();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].document, letter.Document.get());
    EXPECT_FALSE(read[0].fromViewer);
    EXPECT_EQ(reads, 1);
}

TEST_F(SimpleInteractablesTest, DocumentFilesLoadByNameAndBadOnesNameTheFileAndKey) {
    std::filesystem::create_directories(root / "documents");
    // Load takes the bare name; the file is that name plus .document.json in the documents folder.
    // The second page is an empty object, which shows that a page's keys may be left out.
    Write("documents/Letter.document.json",
          R"({"version": 1, "DocName": "Letter", "nameGUID": "g", "PagesMine": [
               {"Text": "Press {0}", "textGUID": "t", "actions": ["Action"]}, {}]})");
    std::string error;
    std::shared_ptr<Data::Document> letter = Data::Document::Load("Letter", error);
    ASSERT_NE(letter, nullptr) << error;
    EXPECT_EQ(letter->DocName, "Letter");
    ASSERT_EQ(letter->PagesMine.size(), 2u);
    EXPECT_EQ(letter->PagesMine[0].actions, std::vector<std::string>{"Action"});
    EXPECT_EQ(letter->PagesMine[1].Text, "") << "a blank page";
    EXPECT_EQ(letter->PagesMine[1].Image, nullptr);

    struct Case {
        const char* text;
        const char* key;
    };
    // A wrong type, a nested path with its page index, a picture that is not found, an unknown
    // key, and text cut off inside a string, which cannot parse at all. A single bad key is enough
    // to refuse the whole file.
    const Case cases[] = {{R"({"version": 1, "DocName": 3})", "DocName"},
                          {R"({"version": 1, "PagesMine": [{"actions": "Action"}]})", "PagesMine[0].actions"},
                          {R"({"version": 1, "PagesMine": [{"Image": "NoSuchPicture"}]})", "PagesMine[0].Image"},
                          {R"({"version": 1, "Pagez": []})", "Pagez"},
                          {R"({"version": 1, "DocName": "Cut)", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same name is written again for each row, so Load has to read the file afresh. error
        // is cleared first, or a message from the row before could satisfy the checks.
        Write("documents/Bad.document.json", c.text);
        error.clear();
        EXPECT_EQ(Data::Document::Load("Bad", error), nullptr);
        EXPECT_NE(error.find("Bad.document.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
    }
    EXPECT_EQ(Data::Document::Load("../escape", error), nullptr);
}

} // namespace
} // namespace nh::test
