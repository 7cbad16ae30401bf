/*
 * Runs key-value files against failing disks, damaged bytes, wrong passwords, size and depth
 * limits, and processes that compete or get killed, and checks which bytes survive. Many tests
 * write a good slot, break its bytes or the file system, open the file again and compare the open
 * result, the log and the folder. Two outcomes must be kept apart: a damaged file is moved to a
 * .bak name and can then be replaced, while an unreadable one stays put and its object refuses to
 * sync. The settings point to the FaultyFileSystem, so its switches also affect files already
 * open.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/DataReader.h"
#include "engine/store/KeyValueFile.h"
#include "engine/store/StoreFormat.h"
#include "tests/engine/store/StoreTestFolder.h"

namespace nh {
namespace {

// A list holding a list ... `levels` deep, to save values of any depth.
struct NestedLists {
    int levels = 0;
};

} // namespace

// The unnamed namespace is closed around this because a specialisation has to be declared in a
// namespace that encloses the primary template.
template <>
struct StoreCodec<NestedLists> {
    static std::string TypeName() { return "list<list>"; }
    static void Write(StoreWriter w, const NestedLists& value) {
        for (int i = 0; i < value.levels; ++i) w.BeginList();
        for (int i = 0; i < value.levels; ++i) w.EndList();
    }
    // Follows the first element down and counts lists: [[[]]] gives 3, since the empty innermost
    // list is counted before the loop stops. A value that is not a list leaves 0 and still counts
    // as read.
    static bool Read(const StoreReader& r, NestedLists& out) {
        out.levels = 0;
        for (StoreReader at = r; at.IsList(); at = at.At(0)) {
            ++out.levels;
            if (at.Size() == 0) break;
        }
        return true;
    }
};

namespace {

using test::FaultyFileSystem;
using test::StoreTestFolder;

class StoreFileFaults : public ::testing::Test {
protected:
    void WriteSlot(const FileSettings& settings, int bullets) {
        KeyValueFile file(settings);
        file.Save("Bullets", bullets);
        file.Save("ReadDocuments", std::vector<std::string>{"Letter", "Diary"});
        ASSERT_TRUE(file.Sync());
    }

    StoreTestFolder folder;
    // Collects messages from the start of the test; Clear() before a step keeps an earlier message
    // from satisfying the check that follows it.
    LogCapture log;
};

TEST_F(StoreFileFaults, AnInterruptedSyncLeavesTheOldFileWhole) {
    struct Case {
        const char* what;
        bool failRename;
        bool failWrite;
    };
    for (const Case c : {Case{"rename fails", true, false}, Case{"write stops halfway", false, true}}) {
        SCOPED_TRACE(c.what);
        // Declared before the files that reach it through their settings, so it outlives them. The
        // folder is shared by both passes: the second finds Bullets at 2 and WriteSlot puts it
        // back to 6.
        FaultyFileSystem disk;
        FileSettings settings = folder.Settings();
        settings.fileSystem = &disk;
        WriteSlot(settings, 6);
        const std::string before = StoreTestFolder::ReadBytes(folder.File("SaveFile"));

        KeyValueFile file(settings);
        file.Save("Bullets", 2);
        // Switched on only after the slot was written and reopened, so just the sync below meets
        // the fault.
        disk.failRename = c.failRename;
        disk.failWriteHalfway = c.failWrite;
        log.Clear();
        EXPECT_FALSE(file.Sync());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "'SaveFile' not written"));

        EXPECT_EQ(StoreTestFolder::ReadBytes(folder.File("SaveFile")), before);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"SaveFile"}) << "no temporary file is left";
        EXPECT_EQ(KeyValueFile(settings).Load("Bullets", 0), 6);

        disk.failRename = disk.failWriteHalfway = false;
        EXPECT_TRUE(file.Sync()) << "the object still holds its keys and can try again";
        EXPECT_EQ(KeyValueFile(settings).Load("Bullets", 0), 2);
    }
}

// Each case damages a good file's bytes in its own way.
struct Damage {
    const char* what;
    // Gets the bytes of the file just written and returns those to put in its place; some cases
    // ignore the input.
    std::function<std::string(const std::string&)> apply;
    // Here the fault is the password: the slot is written with another one and its bytes are left
    // alone.
    bool encrypted = false;
};

// Packs any text as an unencrypted store file with a proper header, so that opening it gets past
// the header and fails, if at all, on the document itself.
std::string Reencoded(std::string_view json) {
    std::string bytes, error;
    store_format::Encode(json, "", bytes, error);
    return bytes;
}

TEST_F(StoreFileFaults, DamagedFilesOpenEmptyAndAreKeptAsABackup) {
    const std::vector<Damage> damages = {
        {"empty", [](const std::string&) { return std::string(); }},
        {"cut inside the header", [](const std::string& b) { return b.substr(0, 20); }},
        {"cut inside the body", [](const std::string& b) { return b.substr(0, b.size() - 5); }},
        {"one byte changed",
         [](const std::string& b) {
             std::string d = b;
             // Flips a single bit and keeps the length, so a size check can't notice it. In a
             // 200-byte file this is byte 130; the index is in range only for files longer than 60
             // bytes.
             d[d.size() / 2 + 30] ^= 0x20;
             return d;
         }},
        {"bytes appended", [](const std::string& b) { return b + "xx"; }},
        {"not a key-value file", [](const std::string&) { return std::string("{\"Bullets\":5}"); }},
        {"newer version",
         [](const std::string& b) {
             std::string d = b;
             // Byte 8 holds the format version; one above the current is refused although the rest
             // is whole.
             d[8] = char(store_format::CurrentVersion + 1);
             return d;
         }},
        {"document is not JSON", [](const std::string&) { return Reencoded("{\"Bullets\":"); }},
        {"document has untyped keys", [](const std::string&) { return Reencoded("{\"Bullets\":5}"); }},
        {"encrypted with another password", [](const std::string& b) { return b; }, true},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        // A folder for each case keeps the .bak name free; in a shared one the second case would
        // be moved to SaveFile.bak2.
        StoreTestFolder here;
        const FileSettings settings = here.Settings("SaveFile");
        FileSettings writer = settings;
        if (damage.encrypted) writer = here.Encrypted("SaveFile", "a_different_password_1");
        WriteSlot(writer, 6);
        const std::string damaged = damage.apply(StoreTestFolder::ReadBytes(here.File("SaveFile")));
        StoreTestFolder::WriteBytes(here.File("SaveFile"), damaged);

        log.Clear();
        // Opening alone moves the file: after this line the damaged bytes are under the .bak name,
        // though nothing was synced.
        KeyValueFile file(damage.encrypted ? here.Encrypted("SaveFile") : settings);
        EXPECT_EQ(file.openResult(), StoreOpenResult::Damaged);
        EXPECT_EQ(file.KeyCount(), 0u);
        EXPECT_EQ(file.Load("Bullets", -1), -1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Key-value file 'SaveFile'"));
        ASSERT_EQ(file.backupPath(), here.File("SaveFile.bak"));
        EXPECT_EQ(StoreTestFolder::ReadBytes(here.File("SaveFile.bak")), damaged) << "kept byte for byte";
        EXPECT_FALSE(std::filesystem::exists(here.File("SaveFile")));
    }
}

TEST_F(StoreFileFaults, InspectingADamagedFileLeavesItWhereItIsAndSaysWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> apply;
        StoreOpenResult result;
        // Text that has to occur in the reported problem. Every string contains the empty one, so
        // the whole file needs the separate empty() check below.
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"whole", [](const std::string& b) { return b; }, StoreOpenResult::Opened, ""},
        {"truncated", [](const std::string& b) { return b.substr(0, b.size() - 5); }, StoreOpenResult::Damaged,
         "truncated"},
        {"newer version",
         [](const std::string& b) {
             std::string d = b;
             d[8] = char(store_format::CurrentVersion + 1);
             return d;
         },
         StoreOpenResult::Damaged, "written by a newer version"},
        {"a key without its type",
         [](const std::string&) { return Reencoded(R"({"Bullets":{"t":"int","v":6},"Health":5})"); },
         StoreOpenResult::Damaged, "key \"Health\" is not a typed value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, WriteSlot would open the previous case's damaged bytes and move them to
        // SaveFile.bak, and the check on the folder's entries would fail.
        std::filesystem::remove(folder.File("SaveFile"));
        WriteSlot(folder.Settings(), 6);
        const std::string bytes = c.apply(StoreTestFolder::ReadBytes(folder.File("SaveFile")));
        StoreTestFolder::WriteBytes(folder.File("SaveFile"), bytes);
        // A value Inspect has to overwrite: for a whole file it must empty the text, not leave it
        // alone.
        std::string problem = "unset";
        EXPECT_EQ(KeyValueFile::Inspect(folder.Settings(), &problem), c.result);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        if (c.result == StoreOpenResult::Opened) {
            EXPECT_TRUE(problem.empty());
        }
        EXPECT_EQ(StoreTestFolder::ReadBytes(folder.File("SaveFile")), bytes) << "left byte for byte";
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"SaveFile"}) << "nothing moved aside";
    }
    std::filesystem::remove(folder.File("SaveFile"));
    EXPECT_EQ(KeyValueFile::Inspect(folder.Settings()), StoreOpenResult::Missing);
}

TEST_F(StoreFileFaults, ASecondDamagedFileDoesNotReplaceTheFirstBackup) {
    // The first pass moves "first" to Config.bak and syncs a good Config. The second pass
    // overwrites that with "second", which finds the .bak name taken and goes to Config.bak2.
    for (const char* text : {"first", "second"}) {
        StoreTestFolder::WriteBytes(folder.File("Config"), text);
        KeyValueFile file(folder.Settings("Config"));
        file.Save("CurrentLanguage", 1);
        EXPECT_TRUE(file.Sync());
    }
    EXPECT_EQ(StoreTestFolder::ReadBytes(folder.File("Config.bak")), "first");
    EXPECT_EQ(StoreTestFolder::ReadBytes(folder.File("Config.bak2")), "second");
    EXPECT_EQ(KeyValueFile(folder.Settings("Config")).Load("CurrentLanguage", 0), 1);
}

TEST_F(StoreFileFaults, ADamagedFileThatCannotBeMovedAsideIsNeverOverwritten) {
    FaultyFileSystem disk;
    // With renames failing the damaged file can't be moved aside, so the object has no backup and
    // must refuse a sync that would replace the only copy.
    disk.failRename = true;
    FileSettings settings = folder.Settings();
    settings.fileSystem = &disk;
    StoreTestFolder::WriteBytes(folder.File("SaveFile"), "precious but unreadable");

    KeyValueFile file(settings);
    EXPECT_EQ(file.openResult(), StoreOpenResult::Damaged);
    EXPECT_TRUE(file.backupPath().empty());
    file.Save("Bullets", 1);
    EXPECT_FALSE(file.Sync());
    file.Clear();
    EXPECT_FALSE(file.Sync()) << "an empty sync must not delete it either";
    EXPECT_EQ(StoreTestFolder::ReadBytes(folder.File("SaveFile")), "precious but unreadable");

    // The same object recovers: once renames work, the next sync keeps the damaged bytes as
    // SaveFile.bak and writes the new slot.
    disk.failRename = false;
    file.Save("Bullets", 1);
    EXPECT_TRUE(file.Sync());
    EXPECT_EQ(StoreTestFolder::ReadBytes(folder.File("SaveFile.bak")), "precious but unreadable");
}

TEST_F(StoreFileFaults, ReadingOneKeyFromADamagedFileLeavesTheFileWhereItIs) {
    StoreTestFolder::WriteBytes(folder.File("SaveFile1"), "garbage");
    // LoadFromFile gives the default for a damaged file, as an object would, but makes no backup,
    // so looking at one key doesn't move the slot.
    EXPECT_EQ(KeyValueFile::LoadFromFile(folder.Settings("SaveFile1"), "SaveName", std::string("?")), "?");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'SaveFile1'"));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"SaveFile1"});
}

TEST_F(StoreFileFaults, AnEncryptedFileHidesItsKeysValuesAndPassword) {
    const FileSettings settings = folder.Encrypted();
    KeyValueFile file(settings);
    file.Save("cameraPiecesFound", 31337);
    file.Save("TEMPReadDocuments", std::vector<std::string>{"SecretLetterName"});
    ASSERT_TRUE(file.Sync());
    const std::string first = StoreTestFolder::ReadBytes(folder.File("AchievementProgress"));
    for (const char* plain :
         {"cameraPiecesFound", "31337", "SecretLetterName", "TEMPReadDocuments", "list<", "test_password_0123456"})
        EXPECT_EQ(first.find(plain), std::string::npos) << plain;

    // No key changed since the last sync, so any difference in the bytes comes from the encryption
    // and not from the contents.
    ASSERT_TRUE(file.Sync());
    EXPECT_NE(StoreTestFolder::ReadBytes(folder.File("AchievementProgress")), first)
        << "every write uses a fresh salt and nonce";
    EXPECT_EQ(KeyValueFile(settings).Load("cameraPiecesFound", 0), 31337);

    // Has to come after the read with the right password: opening with plain settings finds damage
    // and moves the file aside.
    KeyValueFile plainReader(folder.Settings("AchievementProgress"));
    EXPECT_EQ(plainReader.openResult(), StoreOpenResult::Damaged) << "without the password it cannot be read";
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("test_password"), std::string::npos) << line.text;
}

TEST_F(StoreFileFaults, AnEncryptedFileWithNoPasswordIsNotWrittenInTheClear) {
    FileSettings settings = folder.Encrypted();
    // An empty password does not turn the settings into plain ones: the sync fails and leaves
    // nothing in the folder, not even a temporary file.
    settings.password.clear();
    KeyValueFile file(settings);
    file.Save("k", 1);
    EXPECT_FALSE(file.Sync());
    EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(StoreFileFaults, APlainFileIsNotAcceptedWhereAnEncryptedOneIsExpected) {
    // A good slot, but unencrypted, under the name that Encrypted() uses by default, so the next
    // line opens this very file.
    WriteSlot(folder.Settings("AchievementProgress"), 3);
    KeyValueFile file(folder.Encrypted());
    EXPECT_EQ(file.openResult(), StoreOpenResult::Damaged);
    EXPECT_TRUE(std::filesystem::exists(folder.File("AchievementProgress.bak")));
}

TEST_F(StoreFileFaults, AFileThatCannotBeReadIsLeftAsItIsAndNeverWrittenOver) {
    WriteSlot(folder.Settings(), 6);
    const std::string before = StoreTestFolder::ReadBytes(folder.File("SaveFile"));
    FaultyFileSystem disk;
    // Reads fail, so the bytes are never seen and can't be judged. The result is Unreadable
    // instead of Damaged, and the file, which may be perfectly good, is not moved.
    disk.failRead = true;
    FileSettings settings = folder.Settings();
    settings.fileSystem = &disk;

    log.Clear();
    KeyValueFile file(settings);
    EXPECT_EQ(file.openResult(), StoreOpenResult::Unreadable);
    EXPECT_EQ(file.KeyCount(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'SaveFile'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Input/output error")) << "the log says why";
    EXPECT_TRUE(file.backupPath().empty());

    file.Save("Bullets", 1);
    log.Clear();
    EXPECT_FALSE(file.Sync()) << "the save is refused";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'SaveFile' not written"));
    file.Clear();
    EXPECT_FALSE(file.Sync()) << "an empty sync must not delete it either";
    // Unlike the damaged file whose rename failed, this object stays refused after the fault has
    // gone. It began empty, so a sync would replace Bullets 6 and the documents with its own
    // single key; a new object has to be opened to reach them.
    disk.failRead = false;
    file.Save("Bullets", 1);
    EXPECT_FALSE(file.Sync()) << "what this object holds never replaces progress it could not read";

    EXPECT_EQ(StoreTestFolder::ReadBytes(folder.File("SaveFile")), before);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"SaveFile"}) << "nothing moved aside, nothing left over";
    EXPECT_EQ(KeyValueFile(folder.Settings()).Load("Bullets", 0), 6) << "readable again, the progress is all there";
}

TEST_F(StoreFileFaults, ALinkPlantedWhereTheTemporaryFileUsedToGoIsNotFollowed) {
    StoreTestFolder outside;
    StoreTestFolder::WriteBytes(outside.File("victim"), "the user's own file");
    // A writer that used this fixed name would write through the link into victim, and renaming
    // the link would then turn SaveFile into a link itself; the checks below cover both.
    std::filesystem::create_symlink(outside.File("victim"), folder.File("SaveFile.tmp"));
    WriteSlot(folder.Settings(), 6);
    WriteSlot(folder.Settings(), 7);

    EXPECT_EQ(StoreTestFolder::ReadBytes(outside.File("victim")), "the user's own file");
    EXPECT_FALSE(std::filesystem::is_symlink(folder.File("SaveFile")));
    EXPECT_EQ(KeyValueFile(folder.Settings()).Load("Bullets", 0), 7);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"SaveFile", "SaveFile.tmp"})) << "no temporary left over";
}

TEST_F(StoreFileFaults, TheTemporaryFileIsCreatedAfreshAndNeverThroughALink) {
    StoreTestFolder outside;
    StoreTestFolder::WriteBytes(outside.File("victim"), "the user's own file");
    const std::string planted = folder.File("SaveFile.tmp-planted");
    std::filesystem::create_symlink(outside.File("victim"), planted);
    // Called directly: CreateAndFlush has to fail on a name that exists, be it a link or a plain
    // file, and leave the old bytes alone, so callers need a name not in use.
    StoreFileSystem& disk = StoreFileSystem::Real();
    std::string error;
    EXPECT_FALSE(disk.CreateAndFlush(planted, "overwritten", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(StoreTestFolder::ReadBytes(outside.File("victim")), "the user's own file");

    StoreTestFolder::WriteBytes(folder.File("existing"), "kept");
    EXPECT_FALSE(disk.CreateAndFlush(folder.File("existing"), "overwritten", error));
    EXPECT_EQ(StoreTestFolder::ReadBytes(folder.File("existing")), "kept");
}

// Two games started on one data folder, both saving the same slot over and over: whichever sync
// lands last wins, whole; the slot is never a mix of the two nor damaged.
TEST_F(StoreFileFaults, TwoProcessesSyncingOneSlotNeverDamageIt) {
    constexpr int Rounds = 60;
    // Reports failure through its result, because a failed gtest check in the child would not
    // reach the parent's test result. Each position carries the writer and the round, so a value
    // from another save shows up in the final comparison.
    auto writeRounds = [&](int writer) {
        KeyValueFile file(folder.Settings());
        for (int round = 0; round < Rounds; ++round) {
            file.Save("Writer", writer);
            file.Save("Round", round);
            file.Save("Positions", std::vector<Vector3>(2000, Vector3{float(writer), float(round), 0.5f}));
            if (!file.Sync()) return false;
        }
        return true;
    };
    // Empties the stdio buffers before the fork; otherwise the child would hold a copy of pending
    // output that could be printed twice.
    fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips destructors and exit handlers, so the child neither destroys the folder the
    // parent is still using nor returns into the rest of the test run. The parent learns the
    // outcome from the exit code.
    if (child == 0) {
        Log::SetEnabled(false);
        ::_exit(writeRounds(2) ? 0 : 1);
    }
    const bool parentOk = writeRounds(1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(parentOk);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every sync of the other writer succeeded";

    KeyValueFile file(folder.Settings());
    ASSERT_EQ(file.openResult(), StoreOpenResult::Opened);
    const int writer = file.Load("Writer", 0);
    const int round = file.Load("Round", -1);
    EXPECT_TRUE(writer == 1 || writer == 2);
    // Each writer's rounds go up, so the sync that landed last is round 59 of one of the two,
    // whichever it was.
    EXPECT_EQ(round, Rounds - 1);
    const auto positions = file.Load("Positions", std::vector<Vector3>{});
    ASSERT_EQ(positions.size(), 2000u);
    for (const Vector3& p : positions) ASSERT_EQ(p, (Vector3{float(writer), float(round), 0.5f}));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"SaveFile"}) << "no temporary file is left";
}

// A slot the size of a whole house's save: a few hundred keys of every kind the game stores.
void FillHouseSizedSlot(KeyValueFile& file, int generation) {
    // Starting empty gives the same 252 keys each time: 4 single values, 5 flag lists, 3 other
    // lists, 200 items and 40 characters. Numbers are taken from generation, so keys from two
    // different saves would disagree.
    file.Clear();
    file.Save("Generation", generation);
    file.Save("SaveName", std::string("12/27/2026 - 01:05:09"));
    file.Save("ElapsedTime", 3909.0 + generation);
    file.Save("PlayerPosition", Vector3{float(generation), 1.0f, -1.5f});
    for (const char* list : {"ActiveStates", "DestroyedObjects", "LightSwitchesStates", "FlippedBeds", "MovablesState"})
        file.Save(list, std::vector<bool>(64, generation % 2 == 0));
    file.Save("CurrentStates", std::vector<int>(80, generation));
    file.Save("ItemsUsedInStates", std::vector<std::string>(80, "Key_" + std::to_string(generation)));
    file.Save("RandomPositions", std::vector<Vector3>(120, Vector3{float(generation), 0.0f, 2.0f}));
    for (int i = 0; i < 200; ++i) file.Save("Item_" + std::to_string(i), std::vector<float>(12, float(generation)));
    for (int i = 0; i < 40; ++i) file.Save("hp_Character" + std::to_string(i), float(generation));
}

// A slot written over and over while the process is killed at random points of the write: the
// file on disk is always one whole save, the one before or the one being written.
TEST_F(StoreFileFaults, AProcessKilledAtAnyPointOfASyncLeavesTheOldOrTheNewSlot) {
    std::mt19937 random(20261227);
    std::uniform_int_distribution<int> delayMicros(0, 40000);
    // Stays -1 until a trial has found a slot on disk; from then on the file must not be missing.
    int previousGeneration = -1;
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetEnabled(false);
            KeyValueFile file(folder.Settings());
            // Keeps numbers rising from trial to trial: trial 3 begins at 300000, far beyond what
            // trial 2 can reach in its few hundredths of a second. They stay under 2^24, where a
            // float still holds every whole number. The loop has no end, so the child never gets
            // to the checks below.
            for (int generation = trial * 100000;; ++generation) {
                FillHouseSizedSlot(file, generation);
                file.Sync();
            }
        }
        ::usleep(useconds_t(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        if (!std::filesystem::exists(folder.File("SaveFile"))) {
            EXPECT_EQ(previousGeneration, -1) << "a slot once written never disappears";
            continue;
        }
        KeyValueFile file(folder.Settings());
        ASSERT_EQ(file.openResult(), StoreOpenResult::Opened) << "the slot is never damaged";
        const int generation = file.Load("Generation", -1);
        // Equal when the child died before replacing the slot, larger when at least one of its
        // syncs landed.
        ASSERT_GE(generation, previousGeneration);
        // Every key belongs to the same save.
        EXPECT_EQ(file.Load("CurrentStates", std::vector<int>{}), std::vector<int>(80, generation));
        EXPECT_EQ(file.Load("Item_199", std::vector<float>{}), std::vector<float>(12, float(generation)));
        EXPECT_EQ(file.Load("hp_Character39", -1.0f), float(generation));
        previousGeneration = generation;
    }
    EXPECT_GE(previousGeneration, 0) << "some write finished in the trial";
}

// The file's document holds each value two levels down ({"key": {"t": type, "v": value}}).
std::string DocumentWithValueLevels(int levels) {
    // For 2 levels this gives "v":[[]]. The document and the key's own object take 2 of the 1024
    // levels allowed, so 1022 lists just fit and 1023 are one too many.
    return R"({"Deep":{"t":"list<list>","v":)" + std::string(size_t(levels), '[') + std::string(size_t(levels), ']') +
           R"(},"Bullets":{"t":"int","v":6}})";
}

TEST_F(StoreFileFaults, AValueNestedPastTheDepthLimitIsNeitherReadNorSaved) {
    // Read: at the limit the file opens and writes back; past it the file is damaged as a whole.
    for (const int levels : {MaxDataDepth - 2, MaxDataDepth - 1, 100000}) {
        SCOPED_TRACE(levels);
        StoreTestFolder here;
        const std::string written = Reencoded(DocumentWithValueLevels(levels));
        StoreTestFolder::WriteBytes(here.File("Config"), written);
        log.Clear();
        KeyValueFile file(here.Settings("Config"));
        if (levels == MaxDataDepth - 2) {
            ASSERT_EQ(file.openResult(), StoreOpenResult::Opened);
            EXPECT_EQ(file.Load("Deep", NestedLists{}).levels, levels);
            // Changing another key makes the sync carry Deep along, so the write has to accept the
            // same depth as the read.
            file.Save("CurrentLanguage", 1);
            EXPECT_TRUE(file.Sync()) << "what was read is written back";
            EXPECT_EQ(KeyValueFile(here.Settings("Config")).Load("Deep", NestedLists{}).levels, levels);
        } else {
            EXPECT_EQ(file.openResult(), StoreOpenResult::Damaged);
            EXPECT_EQ(file.KeyCount(), 0u);
            EXPECT_TRUE(log.Contains(LogLevel::Error, "Key-value file 'Config'"));
            EXPECT_TRUE(log.Contains(LogLevel::Error, R"(corrupt (key "Deep.v[0][0])"));
            EXPECT_TRUE(log.Contains(LogLevel::Error, "nests deeper than 1024 levels"));
            EXPECT_EQ(StoreTestFolder::ReadBytes(here.File("Config.bak")), written) << "kept byte for byte";
            file.Save("CurrentLanguage", 1);
            EXPECT_TRUE(file.Sync());
        }
    }

    // Save: a value the file could not hold is refused and the key keeps what it held.
    KeyValueFile file(folder.Settings("Config"));
    // Save applies the limit at once and counts the same two outer levels, so this is the deepest
    // list that can be written and opened again.
    ASSERT_TRUE(file.Save("Deep", NestedLists{MaxDataDepth - 2}));
    log.Clear();
    EXPECT_FALSE(file.Save("Deep", NestedLists{MaxDataDepth - 1}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "key 'Deep': not saved: nests deeper than 1024 levels"));
    EXPECT_FALSE(file.Save("Deep", NestedLists{100000}));
    EXPECT_EQ(file.Load("Deep", NestedLists{}).levels, MaxDataDepth - 2);
    ASSERT_TRUE(file.Sync());
    EXPECT_EQ(KeyValueFile(folder.Settings("Config")).openResult(), StoreOpenResult::Opened);
}

// A sparse file costs nothing on disk: the limit is checked on the size alone, before any reading.
TEST_F(StoreFileFaults, AFileLargerThanTheLimitIsNeitherReadNorWritten) {
    for (const char* name : {"Config", "SaveFile1", "AchievementProgress"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        { std::ofstream(path, std::ios::binary) << "x"; }
        // Grows the file to one byte more than 64 * 1024 * 1024 = 67108864, as the message below
        // spells out.
        std::filesystem::resize_file(path, MaxStoreFileBytes + 1);
        log.Clear();
        KeyValueFile file(std::string(name) == "AchievementProgress" ? folder.Encrypted(name) : folder.Settings(name));
        // Unreadable, not Damaged: the contents were never looked at, so the file keeps its name
        // and this object may not replace it.
        EXPECT_EQ(file.openResult(), StoreOpenResult::Unreadable);
        EXPECT_EQ(file.KeyCount(), 0u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Key-value file '" + std::string(name) + "' at " + path));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "too large (67108865 bytes, at most 67108864)"));
        file.Save("CurrentLanguage", 1);
        EXPECT_FALSE(file.Sync()) << "a file the game could not read is never written over";
        EXPECT_EQ(std::filesystem::file_size(path), MaxStoreFileBytes + 1) << "left in place, whole";
        EXPECT_FALSE(std::filesystem::exists(path + ".bak")) << "never copied";
        std::filesystem::remove(path);
    }
    // Nor is a file written that could not be read again: the one on disk stays.
    {
        KeyValueFile file(folder.Settings("SaveFile"));
        file.Save("Bullets", 6);
        ASSERT_TRUE(file.Sync());
        // The text alone is as long as the limit, so the header and the other keys push the file
        // past it.
        file.Save("Notes", std::string(MaxStoreFileBytes, 'n'));
        log.Clear();
        EXPECT_FALSE(file.Sync());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Key-value file 'SaveFile' not written: it would be"));
        KeyValueFile reread(folder.Settings("SaveFile"));
        EXPECT_EQ(reread.openResult(), StoreOpenResult::Opened);
        EXPECT_FALSE(reread.KeyExists("Notes"));
        // The failed sync left Notes in memory, so it has to be deleted before a sync can succeed.
        file.DeleteKey("Notes");
        EXPECT_TRUE(file.Sync()) << "smaller again, it is written";
        std::filesystem::remove(folder.File("SaveFile"));
    }
    // At the limit the file is read (and, not being a store file, kept aside as damaged).
    const std::string path = folder.File("Config");
    { std::ofstream(path, std::ios::binary) << "x"; }
    // Exactly at the limit is still allowed, so this time the contents are judged, and all
    // 67108864 bytes land under the .bak name.
    std::filesystem::resize_file(path, MaxStoreFileBytes);
    KeyValueFile file(folder.Settings("Config"));
    EXPECT_EQ(file.openResult(), StoreOpenResult::Damaged);
    EXPECT_EQ(std::filesystem::file_size(path + ".bak"), MaxStoreFileBytes);
}

} // namespace
} // namespace nh
