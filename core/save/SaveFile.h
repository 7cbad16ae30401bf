#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/store/FileSettings.h"
#include "engine/store/KeyValueFile.h"

namespace nh {
class Routine;
}

// The one way the game reaches persistent storage: the three save slots ("SaveFile", "SaveFile1",
// "SaveFile2"), the settings file "Config" and the encrypted "AchievementProgress", each held in
// memory and written to disk only by the sync operations. Files open lazily and stay open for the
// whole run. Main thread only.
//
// The component form is optional: the first one placed in a scene persists across loads, later
// ones destroy their own object.
class SaveFile : public nh::Component {
public:
    static inline std::string Current;
    static inline bool initialized = false;
    static inline nh::FileSettings cacheSettings;
    static inline nh::FileSettings achievementCacheSettings;
    static inline nh::FileSettings configSettings;
    static inline nh::Ref<SaveFile> instance;

    static void InitializeSaveFiles();
    static nh::KeyValueFile& GetConfig();
    static nh::KeyValueFile& GetAchievementFile();
    // 1 and 2 choose "SaveFile1" and "SaveFile2", anything else "SaveFile". Re-reads the slot from
    // disk, dropping changes not yet synced.
    static void SetCache(int slot);
    // Chooses slot 0 first when no slot was chosen.
    static nh::KeyValueFile& GetCache();

    static void SyncCache_Save();
    // Calls `done` once, after the slot has been written.
    static void SyncCache_Save(const std::function<void()>& done);
    // Re-reads the chosen slot from disk (dropping unsynced changes), then writes it back.
    static void SyncCache_Load();
    // False, with `error` naming the slot's file and what is wrong with it (truncated, corrupt, of
    // another version, a key that is not a typed value), when the chosen slot cannot be read whole;
    // the file on disk is not touched. A slot with no file passes (it loads as every default).
    static bool CheckSlot(std::string& error);
    static void SyncConfig();
    static void ForceSyncConfig();
    static void SyncAchievement();
    // Write the file 4 s of real time after they start.
    static nh::Routine SaveConfigDelay();
    static nh::Routine SaveAchievementDelay();
    // There is nothing to load ahead of time; the callback forms call `done` once, at once.
    static void SyncConfig_Load();
    static void SyncConfig_Load(const std::function<void()>& done);
    static void SyncAchievements_Load();
    static void SyncAchievements_Load(const std::function<void()>& done);

    // Kept as the slot menu expects them: no quick summary of a slot is stored.
    static bool LoadMostRecentSaveData();
    static std::string GetSaveKeyName(std::string_view fileName, std::string_view key);

    static bool FileExists(std::string_view fileName);
    static void DeleteFile(std::string_view fileName);

    // Forgets every open file and built setting without writing anything (tests, and a change of
    // the data folder).
    static void Reset();

protected:
    void Awake() override;
};
