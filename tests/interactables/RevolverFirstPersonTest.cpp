/*
 * Clicks the mouse at a first-person revolver view model and watches what a shot does: the arm
 * kicks back and returns, the flash shows briefly, and the cylinder turns 60 degrees about z.
 * Three clicks go through the injected input backend, and isBusy decides which of them count, so
 * the waits between them matter.
 */
#include <gtest/gtest.h>

#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/object/Transform.h"
#include "interactables/RevolverFirstPerson.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::RevolverFirstPerson;

class RevolverFirstPersonTest : public WorldFixture {
protected:
    // Press and release get a step each, so the model sees both button edges and the next click is
    // a new press.
    void Click() {
        InputSystem::Of(world()).injected()->MouseButton(0, true);
        Step();
        InputSystem::Of(world()).injected()->MouseButton(0, false);
        Step();
    }
};

TEST_F(RevolverFirstPersonTest, TheMouseButtonFiresOncePerRateOfFireTurningTheCylinderAndKickingTheArm) {
    GameObject& object = Make("ViewModel");
    RevolverFirstPerson& model = object.AddComponent<RevolverFirstPerson>();
    model.arm = &Make("Arm", &object.transform()).transform();
    model.gunCylinder = &Make("Cylinder", &object.transform()).transform();
    model.muzzleFlash = &Make("Flash", &object.transform());
    model.muzzleFlash->SetActive(false);

    Click();
    EXPECT_TRUE(model.isBusy);
    EXPECT_TRUE(model.muzzleFlash->activeSelf());
    EXPECT_LT(model.arm->localPosition().z, 0) << "the kick pushes the arm back";
    StepSeconds(0.35f);
    EXPECT_FALSE(model.muzzleFlash->activeSelf());
    EXPECT_NEAR(Quaternion::Angle(model.gunCylinder->localRotation(), Quaternion::Euler(0, 0, -60)), 0, 0.5f);
    Click();
    StepSeconds(0.3f);
    EXPECT_NEAR(Quaternion::Angle(model.gunCylinder->localRotation(), Quaternion::Euler(0, 0, -60)), 0, 0.5f)
        << "a click inside the window does nothing";
    EXPECT_NEAR(model.arm->localPosition().z, 0, 1e-3f) << "the arm came back";
    // By now 0.35 + 0.3 + 0.4 s have passed since the first click, enough to close its busy
    // window.
    StepSeconds(0.4f);
    EXPECT_FALSE(model.isBusy);
    Click();
    StepSeconds(0.35f);
    EXPECT_NEAR(Quaternion::Angle(model.gunCylinder->localRotation(), Quaternion::Euler(0, 0, -120)), 0, 0.5f);
}

} // namespace
} // namespace nh::test
