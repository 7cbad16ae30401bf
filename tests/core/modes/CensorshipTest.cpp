#include <gtest/gtest.h>

#include <memory>

#include "core/modes/CensoredManager.h"
#include "core/modes/CensoredObjectsController.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "tests/support/SceneJson.h"
#include "tests/support/WorldFixture.h"

// The scene below creates these only from data.

namespace {

using nh::GameObject;

class CensorshipTest : public nh::test::WorldFixture {
protected:
    // The flag is static and outlives each test's world, so it is cleared on both sides to keep
    // one test from changing the next.
    CensorshipTest() { CensoredManager::globalIsCensored = false; }
    ~CensorshipTest() override { CensoredManager::globalIsCensored = false; }

    // The controller is created on an inactive object so its lists can be filled first.
    CensoredObjectsController& MakeController(GameObject*& holder) {
        holder = &Make("Censorship");
        holder->SetActive(false);
        return holder->AddComponent<CensoredObjectsController>();
    }
};

TEST_F(CensorshipTest, TheSceneManagerSetsTheRunWideSwitchWhenCreated) {
    Make("Manager").AddComponent<CensoredManager>(); // isCensored false
    EXPECT_FALSE(CensoredManager::globalIsCensored);
    GameObject& second = Make("Manager2");
    // Keeps the manager from running until isCensored is true; created on an active object, it
    // would have run with the default false, as the first one does.
    second.SetActive(false);
    second.AddComponent<CensoredManager>().isCensored = true;
    second.SetActive(true);
    EXPECT_TRUE(CensoredManager::globalIsCensored);
}

TEST_F(CensorshipTest, WhenCensoredStandInsShowMaterialsSwapAndGoryObjectsHide) {
    CensoredManager::globalIsCensored = true;
    GameObject& standIn = Make("StandIn");
    // Starts in the opposite state to the expected one, so the controller has to be what shows it.
    standIn.SetActive(false);
    GameObject& gore = Make("Gore");
    auto& smear = Make("Smear").AddComponent<nh::MeshRenderer>();
    auto gory = std::make_shared<nh::Material>("Standard");
    smear.SetSharedMaterial(gory);
    auto clean = std::make_shared<nh::Material>("Unlit/Color");

    GameObject* holder = nullptr;
    auto& controller = MakeController(holder);
    // The null entries here and below, and the CensorMaterial without a mesh, must be skipped
    // without stopping the rest of the list.
    controller.objects = {standIn, nullptr};
    controller.disableObjects = {gore, nullptr};
    CensorMaterial entry;
    entry.mesh = &smear;
    entry.censorMaterial = clean;
    controller.materialObjects = {entry, CensorMaterial{}};
    holder->SetActive(true);

    EXPECT_TRUE(standIn.activeSelf());
    EXPECT_FALSE(gore.activeSelf());
    EXPECT_EQ(smear.sharedMaterial(), clean);
    // The material that was replaced is kept in the entry itself, next to the one that took its
    // place.
    EXPECT_EQ(controller.materialObjects[0].originalMaterial, gory);
    EXPECT_TRUE(holder->activeSelf());
}

TEST_F(CensorshipTest, WhenNotCensoredStandInsAndTheControllerItselfEndInactive) {
    GameObject& standIn = Make("StandIn");
    GameObject& gore = Make("Gore");
    GameObject* holder = nullptr;
    auto& controller = MakeController(holder);
    controller.objects = {standIn};
    controller.disableObjects = {gore};
    holder->SetActive(true);
    EXPECT_FALSE(standIn.activeSelf());
    // Without censorship the disableObjects list is left alone, so gore stays as it was made.
    EXPECT_TRUE(gore.activeSelf());
    EXPECT_FALSE(holder->activeSelf());
}

TEST_F(CensorshipTest, ASceneMakesItsCensorMaterialFromAShaderNameAfterItsManager) {
    std::string error;
    ASSERT_TRUE(nh::test::LoadSceneFromJson(world(), R"({"version": 1, "objects": [
      {"id": "manager", "components": [{"type": "CensoredManager", "isCensored": true}]},
      {"id": "smear", "components": [{"type": "MeshRenderer"}]},
      {"id": "censor", "components": [{"type": "CensoredObjectsController",
        "materialObjects": [{"mesh": "smear", "censorShader": "Unlit/Color", "censorColor": "#303030"}]}]}]})",
                                            &error))
        << error;
    // The scene gives this renderer no material, so whatever it holds now was built by the
    // controller from censorShader and censorColor.
    auto* smear = GameObject::Find("smear")->GetComponent<nh::MeshRenderer>();
    ASSERT_TRUE(smear->sharedMaterial());
    EXPECT_EQ(smear->sharedMaterial()->shaderName(), "Unlit/Color");
    // Hex 30 is 48, so red should be 48 / 255, about 0.188.
    EXPECT_NEAR(smear->sharedMaterial()->color().r, 0x30 / 255.0f, 1e-3f);
}

} // namespace
