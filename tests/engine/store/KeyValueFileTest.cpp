/*
 * Exercises KeyValueFile from typed values in memory to the file on disk and back. Save and Load
 * work on the open object, Sync writes it out, and a second object on the same settings shows what
 * really reached the disk. Records take part by naming their type and listing their fields, which
 * the small structs here do. StoreTestFolder supplies the settings and the folder, and LogCapture
 * lets the tests check which messages a read or a refusal leaves behind.
 */
#include "engine/store/KeyValueFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/store/DataFolder.h"
#include "tests/engine/store/StoreTestFolder.h"

namespace nh {
namespace {

using test::StoreTestFolder;

// The numbers matter, since they are what the file holds: Stale must read back as 2 when loaded as
// an int.
enum class BulletState { Empty = 0, Full = 1, Stale = 2 };

struct Reload {
    static constexpr std::string_view StoreTypeName = "Reload";
    // One field list serves both directions: self is deduced as const when saving a const record
    // and as mutable when loading. The strings are the names in the file, so they must stay the
    // same for stored records to be found.
    static void StoreFields(auto& self, auto& fields) {
        fields("bulletSlotStates", self.bulletSlotStates);
        fields("currentBullet", self.currentBullet);
        fields("cylinderOut", self.cylinderOut);
        fields("cylinderRot", self.cylinderRot);
    }
    std::vector<BulletState> bulletSlotStates;
    int currentBullet = 0;
    bool cylinderOut = false;
    Quaternion cylinderRot;
};

struct Marker {
    // The type name is stored with the value and tells records apart: a list of Marker read as a
    // list of Reload gives the default.
    static constexpr std::string_view StoreTypeName = "Marker";
    static void StoreFields(auto& self, auto& fields) {
        fields("label", self.label);
        fields("position", self.position);
    }
    std::string label;
    Vector3 position;
};

// The same record as written by an older build, before "position" existed.
struct OldMarker {
    // Must equal Marker's name, or a load as Marker would be refused as another type before its
    // fields are looked at.
    static constexpr std::string_view StoreTypeName = "Marker";
    static void StoreFields(auto& self, auto& fields) { fields("label", self.label); }
    std::string label;
};

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal, and shows any rounding on
// the way through the file.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

template <class T>
void ExpectSameFloats(const T& a, const T& b, int count) {
    // Works on any type with an index operator; count must not exceed its number of components.
    for (int i = 0; i < count; ++i) EXPECT_EQ(Bits(a[i]), Bits(b[i])) << "component " << i;
}

class KeyValueFileTest : public ::testing::TestWithParam<bool> {
protected:
    // The test parameter picks the format: true for encrypted, false for plain. The rest of the
    // test is the same for both.
    FileSettings Settings() const { return GetParam() ? folder.Encrypted("Slot") : folder.Settings("Slot"); }
    StoreTestFolder folder;
    LogCapture log;
};

TEST_P(KeyValueFileTest, EveryValueKindRoundTripsThroughTheDisk) {
    // Values that a careless text form would lose: a fraction with no exact binary form, negative
    // zero, the smallest positive float, the largest, and infinity.
    const std::vector<float> floats = {
        0.1f, -0.0f, 1e-45f, std::numeric_limits<float>::max(), 100.0f, std::numeric_limits<float>::infinity(), 212.6f};
    const Reload reload{
        {BulletState::Full, BulletState::Empty, BulletState::Stale}, 2, true, Quaternion{0.1f, 0.2f, 0.3f, 0.9f}};
    {
        // The writer lives in its own block and is gone before the file is opened again, so the
        // values below can only come from the disk.
        KeyValueFile file(Settings());
        file.Save("bool", true);
        // Written as a subtraction because 2147483648 does not fit an int: with a plain minus sign
        // the literal would have a wider type and be saved as such.
        file.Save("int", -2147483647 - 1);
        file.Save("long", std::numeric_limits<int64_t>::min());
        file.Save("floats", floats);
        file.Save("nan", std::numeric_limits<float>::quiet_NaN());
        file.Save("double", 0.1);
        file.Save("bigDouble", 1e300);
        // Holds a tab, quotes, and UTF-8 characters of two and three bytes, so both escaping and
        // multi-byte text are covered.
        file.Save("string", std::string("tab\t\"quote\" \xC3\xA9 \xE2\x80\x94"));
        file.Save("empty", "");
        file.Save("vector2", Vector2{1.5f, -2.25f});
        file.Save("vector3", Vector3{212.6f, 10.7f, 39.4f});
        file.Save("vector4", Vector4{1, 2, 3, 4});
        file.Save("quaternion", Quaternion{0.1f, 0.2f, 0.3f, 0.9f});
        file.Save("color", Color{0.25f, 0.5f, 1.0f, 0.75f});
        file.Save("enum", BulletState::Stale);
        file.Save("bools", std::vector<bool>{true, false, true});
        file.Save("strings", std::vector<std::string>{"Doc1", "", "Doc3"});
        file.Save("vectors", std::vector<Vector3>{{1, 2, 3}, {-4, 5.5f, 6}});
        file.Save("noInts", std::vector<int>{});
        file.Save("dict", std::map<std::string, float>{{"Hunger", 0.5f}, {"Thirst", 75.0f}});
        file.Save("nested", std::unordered_map<std::string, std::vector<int>>{{"a", {1, 2}}, {"b", {}}});
        file.Save("record", reload);
        file.Save("records", std::vector<Marker>{{"first", {1, 2, 3}}, {"second", {4, 5, 6}}});
        ASSERT_TRUE(file.Sync());
    }
    KeyValueFile file(Settings());
    // Stops here if the file did not open, as every later check would only compare defaults.
    ASSERT_EQ(file.openResult(), StoreOpenResult::Opened);
    EXPECT_EQ(file.KeyCount(), 23u);
    EXPECT_TRUE(file.Load("bool", false));
    EXPECT_EQ(file.Load("int", 0), -2147483647 - 1);
    EXPECT_EQ(file.Load<int64_t>("long", 0), std::numeric_limits<int64_t>::min());
    const auto loadedFloats = file.Load("floats", std::vector<float>{});
    ASSERT_EQ(loadedFloats.size(), floats.size());
    for (size_t i = 0; i < floats.size(); ++i) EXPECT_EQ(Bits(loadedFloats[i]), Bits(floats[i])) << i;
    // NaN is not equal to itself, so it is tested by kind and not by value.
    EXPECT_TRUE(std::isnan(file.Load("nan", 0.0f)));
    EXPECT_EQ(Bits(file.Load("double", 0.0)), Bits(0.1));
    EXPECT_EQ(file.Load("bigDouble", 0.0), 1e300);
    EXPECT_EQ(file.Load("string", ""), "tab\t\"quote\" \xC3\xA9 \xE2\x80\x94");
    // The default differs from the stored value on purpose: an empty string has to come back as
    // stored, not as a missing key. The empty list below does the same with a default of {9}.
    EXPECT_EQ(file.Load("empty", "default"), "");
    ExpectSameFloats(file.Load("vector2", Vector2{}), Vector2{1.5f, -2.25f}, 2);
    ExpectSameFloats(file.Load("vector3", Vector3{}), Vector3{212.6f, 10.7f, 39.4f}, 3);
    ExpectSameFloats(file.Load("vector4", Vector4{}), Vector4{1, 2, 3, 4}, 4);
    ExpectSameFloats(file.Load("quaternion", Quaternion{}), Quaternion{0.1f, 0.2f, 0.3f, 0.9f}, 4);
    ExpectSameFloats(file.Load("color", Color{}), Color{0.25f, 0.5f, 1.0f, 0.75f}, 4);
    EXPECT_EQ(file.Load("enum", BulletState::Empty), BulletState::Stale);
    EXPECT_EQ(file.Load("enum", 0), 2) << "an enum is stored by its number";
    EXPECT_EQ(file.Load("bools", std::vector<bool>{}), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(file.Load("strings", std::vector<std::string>{}), (std::vector<std::string>{"Doc1", "", "Doc3"}));
    const auto vectors = file.Load("vectors", std::vector<Vector3>{});
    // The size is asserted first because the next line indexes the second element.
    ASSERT_EQ(vectors.size(), 2u);
    ExpectSameFloats(vectors[1], Vector3{-4, 5.5f, 6}, 3);
    EXPECT_EQ(file.Load("noInts", std::vector<int>{9}), std::vector<int>{});
    EXPECT_EQ(file.Load("dict", std::map<std::string, float>{}),
              (std::map<std::string, float>{{"Hunger", 0.5f}, {"Thirst", 75.0f}}));
    EXPECT_EQ(file.Load("nested", std::unordered_map<std::string, std::vector<int>>{}),
              (std::unordered_map<std::string, std::vector<int>>{{"a", {1, 2}}, {"b", {}}}));
    const Reload loaded = file.Load("record", Reload{});
    EXPECT_EQ(loaded.bulletSlotStates, reload.bulletSlotStates);
    EXPECT_EQ(loaded.currentBullet, 2);
    EXPECT_TRUE(loaded.cylinderOut);
    ExpectSameFloats(loaded.cylinderRot, reload.cylinderRot, 4);
    const auto markers = file.Load("records", std::vector<Marker>{});
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[1].label, "second");
    ExpectSameFloats(markers[1].position, Vector3{4, 5, 6}, 3);
    // A default can hide a failed read, so the log must also be free of warnings and errors.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

// Bool runs the suite with false and then true, and the names make a failure show which format
// broke.
INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, KeyValueFileTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Encrypted" : "Plain"; });

class KeyValueFileBasics : public ::testing::Test {
protected:
    StoreTestFolder folder;
    LogCapture log;
};

TEST_F(KeyValueFileBasics, MissingKeysAndWrongTypesGiveTheDefaultAndLogFileAndKey) {
    // Never synced: the reads below are answered from memory. The name matters because the
    // messages quote it.
    KeyValueFile file(folder.Settings("Config"));
    file.Save("Health", 75.0f);
    file.Save("Bullets", 300);
    file.Save("ReadDocuments", std::vector<std::string>{"a"});
    file.Save("Markers", std::vector<Marker>{{"m", {}}});

    EXPECT_EQ(file.Load("Missing", 5), 5);
    // A missing key is ordinary and logged as information; a key of the wrong type is logged as a
    // warning.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "'Config': no key 'Missing'"));

    struct Case {
        const char* what;
        // True when the read gave back the default passed to it and not a converted value.
        bool loadedDefault;
    };
    // The reads run here, in order, while the table is filled, so their messages are already in
    // the log when it is searched below.
    const Case cases[] = {
        {"float read as int", file.Load("Health", -1) == -1},
        {"float read as double", file.Load("Health", -1.0) == -1.0},
        {"int read as bool", file.Load("Bullets", true) == true},
        {"int out of range of int8", file.Load<int8_t>("Bullets", 7) == 7},
        {"list of strings read as list of ints",
         file.Load("ReadDocuments", std::vector<int>{4}) == std::vector<int>{4}},
        {"list of strings read as a string", file.Load("ReadDocuments", "x") == "x"},
        {"record read as another record", file.Load("Markers", std::vector<Reload>{}).empty()},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.loadedDefault) << c.what;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Config': key 'Health' holds type float, not int"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "key 'Bullets' is not a valid int"));
    EXPECT_EQ(file.Load("Health", 0.0f), 75.0f) << "a wrong-type read changes nothing";
}

TEST_F(KeyValueFileBasics, RecordFieldsTheFileLacksKeepTheirDefault) {
    KeyValueFile file(folder.Settings());
    file.Save("marker", OldMarker{"lamp"});
    // The caller's default is the starting point, not a fresh Marker: label is replaced by "lamp",
    // while position keeps the 7, 8, 9 passed in.
    const Marker loaded = file.Load("marker", Marker{"default", {7, 8, 9}});
    EXPECT_EQ(loaded.label, "lamp");
    EXPECT_EQ(loaded.position.z, 9.0f);
}

TEST_F(KeyValueFileBasics, KeysCanBeTestedListedDeletedAndCleared) {
    KeyValueFile file(folder.Settings());
    file.Save("b", 1);
    file.Save("a", 2);
    // A second save under the same key replaces both the value and its type, and the key is still
    // listed once.
    file.Save("a", std::string("replaced"));
    EXPECT_TRUE(file.KeyExists("a"));
    EXPECT_FALSE(file.KeyExists("c"));
    EXPECT_EQ(file.TypeOf("a"), "string");
    // "a" comes before "b" although "b" was saved first.
    EXPECT_EQ(file.GetKeys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(file.DeleteKey("b"));
    // The result tells whether the key was there, so the second delete gives false.
    EXPECT_FALSE(file.DeleteKey("b"));
    EXPECT_EQ(file.GetKeys(), std::vector<std::string>{"a"});
    file.Clear();
    EXPECT_EQ(file.KeyCount(), 0u);
}

TEST_F(KeyValueFileBasics, WritesStayInMemoryUntilSync) {
    KeyValueFile file(folder.Settings());
    file.Save("ElapsedTime", 12.0);
    EXPECT_FALSE(KeyValueFile::FileExists(folder.Settings()));
    // A temporary second object reads the disk afresh and so sees nothing of the unsynced change
    // in the first.
    EXPECT_FALSE(KeyValueFile(folder.Settings()).KeyExists("ElapsedTime"));
    ASSERT_TRUE(file.Sync());
    file.Save("ElapsedTime", 20.0);
    // The file still holds 12 from the last Sync, while the open object already holds 20.
    EXPECT_EQ(KeyValueFile(folder.Settings()).Load("ElapsedTime", 0.0), 12.0);
}

TEST_F(KeyValueFileBasics, SyncingAFileWithNoKeysDeletesIt) {
    KeyValueFile file(folder.Settings());
    file.Save("SaveName", "slot");
    ASSERT_TRUE(file.Sync());
    ASSERT_TRUE(KeyValueFile::FileExists(folder.Settings()));

    // Clear alone touches only memory; the Sync after it is what removes the file.
    file.Clear();
    EXPECT_TRUE(file.Sync());
    EXPECT_FALSE(KeyValueFile::FileExists(folder.Settings()));
    // Checks the whole folder, so a leftover beside the deleted file would fail too.
    EXPECT_TRUE(folder.Entries().empty());
    EXPECT_TRUE(file.Sync()) << "nothing to delete is not an error";

    KeyValueFile reopened(folder.Settings());
    EXPECT_EQ(reopened.openResult(), StoreOpenResult::Missing);
    EXPECT_EQ(reopened.KeyCount(), 0u);
}

TEST_F(KeyValueFileBasics, OneKeyCanBeReadStraightFromTheFile) {
    KeyValueFile file(folder.Settings("SaveFile1"));
    file.Save("SaveName", "12/24/2026 - 01:05:09");
    file.Save("DifficultyLevel", "Hard");
    ASSERT_TRUE(file.Sync());
    EXPECT_EQ(KeyValueFile::LoadFromFile(folder.Settings("SaveFile1"), "SaveName", std::string()),
              "12/24/2026 - 01:05:09");
    // A file that does not exist gives the default, just as a missing key does.
    EXPECT_EQ(KeyValueFile::LoadFromFile(folder.Settings("SaveFile2"), "SaveName", std::string("none")), "none");
}

TEST_F(KeyValueFileBasics, AFileReadForLookingIntoReportsDamageButStaysWhereItIs) {
    {
        std::ofstream damaged(folder.File("SaveFile1"), std::ios::binary);
        damaged << "not a key-value file";
    }
    KeyValueFile look = KeyValueFile::ReadFromFile(folder.Settings("SaveFile1"));
    EXPECT_EQ(look.openResult(), StoreOpenResult::Damaged);
    // Sync must refuse, or the contents that could not be read would be lost.
    EXPECT_FALSE(look.Sync());
    EXPECT_TRUE(std::filesystem::exists(folder.File("SaveFile1"))) << "not moved aside";
    EXPECT_EQ(KeyValueFile::ReadFromFile(folder.Settings("SaveFile2")).openResult(), StoreOpenResult::Missing);
}

TEST_F(KeyValueFileBasics, ExistsAndDeleteWorkByNameInTheDataFolder) {
    // The settings below name no folder, so the file goes to the one chosen here. The choice is
    // shared by the whole process and is reset at the end.
    DataFolder::Set(folder.path());
    FileSettings settings;
    settings.name = "SaveFile2";
    KeyValueFile file(settings);
    file.Save("x", 1);
    ASSERT_TRUE(file.Sync());
    EXPECT_TRUE(std::filesystem::exists(folder.File("SaveFile2")));
    EXPECT_TRUE(KeyValueFile::FileExists("SaveFile2"));
    // The name has to match in full: "SaveFile" is only the beginning of the existing one.
    EXPECT_FALSE(KeyValueFile::FileExists("SaveFile"));
    EXPECT_TRUE(KeyValueFile::DeleteFile("SaveFile2"));
    EXPECT_FALSE(KeyValueFile::FileExists("SaveFile2"));
    EXPECT_TRUE(KeyValueFile::DeleteFile("SaveFile2")) << "deleting a missing file is not an error";
    DataFolder::Reset();
}

TEST_F(KeyValueFileBasics, SyncCreatesAMissingDataFolder) {
    FileSettings settings = folder.Settings("Config");
    // Three levels are missing, so creating just the last folder would not be enough.
    settings.folder = folder.File("not/yet/there");
    KeyValueFile file(settings);
    file.Save("CurrentLanguage", 1);
    ASSERT_TRUE(file.Sync());
    EXPECT_EQ(KeyValueFile(settings).Load("CurrentLanguage", 0), 1);
}

TEST_F(KeyValueFileBasics, NamesThatCouldLeaveTheFolderAreRefused) {
    for (const char* name : {"../escape", "sub/file", "..", "", "back\\slash"}) {
        KeyValueFile file(folder.Settings(name));
        // Saving in memory still works under a refused name; the refusal comes at Sync.
        file.Save("k", 1);
        EXPECT_FALSE(file.Sync()) << name;
        EXPECT_FALSE(KeyValueFile::FileExists(folder.Settings(name))) << name;
        // False here means refused: deleting a file that is merely missing gives true.
        EXPECT_FALSE(KeyValueFile::DeleteFile(folder.Settings(name))) << name;
    }
    EXPECT_TRUE(folder.Entries().empty());
    // "../escape" would land beside the test folder, where the listing of its entries cannot show
    // it.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.path()).parent_path() / "escape"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'../escape' is not a plain file name"));
}

} // namespace
} // namespace nh
