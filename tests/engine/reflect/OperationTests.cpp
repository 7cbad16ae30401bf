/*
 * Calls operations by name through TypeRegistry::Invoke and checks what reaches the probe. Invoke
 * looks the name up for the target's type, fits the argument to what the operation takes, runs it
 * and returns true; on an unknown name or a misfit it logs an error, returns false and runs
 * nothing. FieldProbe writes the calls it receives into a list, which is compared as text.
 */
#include <gtest/gtest.h>

#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/reflect/Probes.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class Operations : public WorldFixture {
protected:
    // Must stay above the probes: members are built in order of declaration, and AddComponent
    // needs a finished object.
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    FieldProbe& probe = a.AddComponent<FieldProbe>();
    FieldProbe& target = b.AddComponent<FieldProbe>();
};

// Has no registration, so it shows that SetEnabled works on a type the registry was never told
// about.
class UnregisteredProbe : public Component {};

TEST_F(Operations, EachArgumentKindReachesTheOperation) {
    EXPECT_TRUE(TypeRegistry::Invoke(probe, "Ping"));
    EXPECT_TRUE(TypeRegistry::Invoke(probe, "SetFlag", OpArg::Bool(true)));
    EXPECT_TRUE(TypeRegistry::Invoke(probe, "SetCount", OpArg::Int(3)));
    EXPECT_TRUE(TypeRegistry::Invoke(probe, "SetSpeed", OpArg::Float(0.5f)));
    EXPECT_TRUE(TypeRegistry::Invoke(probe, "SetSpeed", OpArg::Int(2)));
    EXPECT_TRUE(TypeRegistry::Invoke(probe, "SetLabel", OpArg::String("on")));
    EXPECT_TRUE(TypeRegistry::Invoke(probe, "Follow", OpArg::ObjectRef(&target))); // a component gives its object
    EXPECT_TRUE(TypeRegistry::Invoke(probe, "Watch", OpArg::ObjectRef(&b)));       // an object gives its component
    EXPECT_TRUE(TypeRegistry::Invoke(probe, "Follow", OpArg::ObjectRef(nullptr)));
    EXPECT_TRUE(TypeRegistry::Invoke(probe, "Reset")); // declared on the base
    // std::to_string prints floats with six decimals, and the integer 2 arrives as 2.000000.
    EXPECT_EQ(probe.calls,
              (std::vector<std::string>{"Ping", "SetFlag true", "SetCount 3", "SetSpeed 0.500000", "SetSpeed 2.000000",
                                        "SetLabel on", "Follow b", "Watch b", "Follow null", "Reset"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(Operations, UnknownOperationOrWrongArgumentLogsAndDoesNothing) {
    EXPECT_FALSE(TypeRegistry::Invoke(probe, "Explode"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Type \"FieldProbe\" has no operation \"Explode\""));
    EXPECT_FALSE(TypeRegistry::Invoke(probe, "SetFlag", OpArg::String("yes")));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Operation \"FieldProbe.SetFlag\" takes a bool, got a string"));
    // An integer may stand in for a float, but not a fraction for an integer.
    EXPECT_FALSE(TypeRegistry::Invoke(probe, "SetCount", OpArg::Float(1.5f)));
    EXPECT_FALSE(TypeRegistry::Invoke(probe, "Ping", OpArg::Int(1)));
    // The object is not searched for a component that has the operation.
    EXPECT_FALSE(TypeRegistry::Invoke(a, "Ping"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Type \"GameObject\" has no operation \"Ping\""));
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(Operations, EveryObjectAndComponentCanBeToggledByName) {
    auto& plain = b.AddComponent<UnregisteredProbe>();
    EXPECT_TRUE(TypeRegistry::Invoke(target, "SetEnabled", OpArg::Bool(false)));
    EXPECT_FALSE(target.enabled());
    EXPECT_TRUE(TypeRegistry::Invoke(target, "enabled", OpArg::Bool(true)));
    EXPECT_TRUE(target.enabled());
    EXPECT_TRUE(TypeRegistry::Invoke(plain, "SetEnabled", OpArg::Bool(false)));
    EXPECT_FALSE(plain.enabled());
    EXPECT_TRUE(TypeRegistry::Invoke(b, "SetActive", OpArg::Bool(false)));
    EXPECT_FALSE(b.activeSelf());
}

} // namespace
} // namespace nh::test
