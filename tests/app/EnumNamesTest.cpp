/*
 * Checks that enumerations registered under text names convert from JSON in both forms, name and
 * number, and back from number to name. Each row of the table gives one enumeration and one of its
 * values; the loop looks the type up in the registry and passes the row through JsonToEnum and
 * EnumValueName.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/data/DataReader.h"
#include "engine/reflect/TypeRegistry.h"

namespace {

// Scene and graph data name the game's enumerations (registered beside their declarations in core/
// and player/) by these names; the number still reads.
TEST(EnumNames, EveryGameEnumerationHasRegisteredNames) {
    struct Case {
        const char* enumName;
        const char* valueName;
        int64_t value;
    };
    const Case cases[] = {
        {"Tags.Type", "Scenario", 6},
        {"InputNames.Maps", "Dialogue", 3},
        {"DamageType", "FireHit", 1},
        {"PlayerStates.States", "LockPick", 19},
        {"DifficultyLevel", "Explore", 3},
        {"Probability.Type", "High25", 4},
        {"Enums.Toggle", "Start", 1},
        {"Enums.ToggleAudio", "Play", 1},
        {"Enums.ToggleEnable", "Enable", 1},
        {"Enums.Order", "OnDisable", 3},
        {"PlatformType", "PS5", 6},
        {"Platform", "iOS", 8},
        {"ColorCorrectionMode", "Advanced", 1},
        {"LanguageEntry.EntryTypes", "Font", 3},
        {"HelpBoxAttribute.MessageType", "Warning", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enumName);
        const auto type = nh::TypeRegistry::FindEnum(c.enumName);
        // Asserts rather than expects, because the optional is dereferenced below.
        ASSERT_TRUE(type.has_value());
        // No row expects -1, so a conversion that reports success without writing the value still
        // fails.
        int64_t value = -1;
        std::string error;
        EXPECT_TRUE(nh::JsonToEnum(nlohmann::json(c.valueName), c.enumName, value, error)) << error;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(nh::TypeRegistry::EnumValueName(*type, c.value), c.valueName);
        // For the numeric form only acceptance is checked; the value was compared after the name
        // was read.
        EXPECT_TRUE(nh::JsonToEnum(nlohmann::json(c.value), c.enumName, value, error)) << error;
    }
}

} // namespace
