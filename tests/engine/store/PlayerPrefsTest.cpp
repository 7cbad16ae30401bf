/*
 * Checks that player preferences stay in memory until they are saved, by looking at the key-value
 * file behind them.
 */
#include "engine/store/PlayerPrefs.h"

#include <gtest/gtest.h>

#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueFile.h"
#include "tests/engine/store/StoreTestFolder.h"
#include "tests/support/WorldFixture.h"

namespace {

class PlayerPrefsTest : public nh::test::WorldFixture {
protected:
    // folder is a member, so it is already constructed when this body asks for its path.
    PlayerPrefsTest() { nh::DataFolder::Set(folder.path()); }
    ~PlayerPrefsTest() override { nh::DataFolder::Reset(); }
    nh::test::StoreTestFolder folder;
};

TEST_F(PlayerPrefsTest, ValuesStayInMemoryUntilSavedAndThenOutliveTheWorld) {
    nh::PlayerPrefs& prefs = nh::PlayerPrefs::Of(world());
    EXPECT_EQ(prefs.GetString("Kennel", "none"), "none");
    prefs.SetString("Kennel", "{\"version\": 1}");
    EXPECT_TRUE(prefs.HasKey("Kennel"));
    EXPECT_FALSE(nh::KeyValueFile::FileExists("PlayerPrefs")) << "setting a value writes nothing";
    ASSERT_TRUE(prefs.Save());
    // A second reader, opened from disk, can't see what prefs holds in memory.
    const nh::KeyValueFile disk(nh::FileSettings{.name = "PlayerPrefs"});
    EXPECT_EQ(disk.Load<std::string>("Kennel", ""), "{\"version\": 1}");
}

} // namespace
