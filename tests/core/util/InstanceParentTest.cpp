/*
 * Checks that one live InstanceParent at a time is reachable through a static reference, and that
 * toolkit components can be created from their registered names.
 */
#include "core/util/InstanceParent.h"

#include <gtest/gtest.h>

#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/WorldFixture.h"

namespace {

class InstanceParentTest : public nh::test::WorldFixture {};

TEST_F(InstanceParentTest, InstanceParentKeepsTheFirstLiveInstance) {
    InstanceParent& first = Make("Instances").AddComponent<InstanceParent>();
    nh::GameObject& later = Make("Instances2");
    later.AddComponent<InstanceParent>();
    EXPECT_TRUE(log.Contains("Instances2 Destroyed"));
    EXPECT_EQ(InstanceParent::i.Get(), &first);
    EXPECT_EQ(first.Transform.Get(), &first.transform());
    // Immediate destruction matters: the reference must be free before the next component is
    // added, since a live first instance would win and the newcomer would be destroyed.
    world().DestroyImmediate(first.gameObject());
    InstanceParent& next = Make("Instances3").AddComponent<InstanceParent>();
    EXPECT_EQ(InstanceParent::i.Get(), &next);
}

TEST_F(InstanceParentTest, SceneDataCreatesTheToolkitComponentsByName) {
    for (const char* name : {"InstanceParent", "Delay"}) {
        const nh::TypeInfo* info = nh::TypeRegistry::Find(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_TRUE(info->canCreate()) << name;
    }
}

} // namespace
